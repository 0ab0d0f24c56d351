#include "platform/SingleInstance.h"
#include "core/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace SingleInstance {
namespace {
    bool g_held = false;
}

bool held() { return g_held; }

bool anotherIsRunning()
{
    if (g_held)
        return false;
    const QByteArray key = QCryptographicHash::hash(
        QFileInfo(ProgramFolder::path()).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1)
                               .toHex()
                               .left(16);
    const QString path = QDir::temp().filePath(QStringLiteral("ashvel-%1.lock").arg(QString::fromLatin1(key)));
#ifdef Q_OS_UNIX
    // A lock on an open file: the system drops it when the process ends, however it
    // ends, and taking it writes nothing (a lock file's contents would be synced to
    // disk before the first window).
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false; // no lock to be had: the copy runs, as with no other copy
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        ::close(fd);
        return taken;
    }
    g_held = true; // the descriptor stays open until the process ends
#else
    static std::unique_ptr<QLockFile> lock;
    auto l = std::make_unique<QLockFile>(path);
    l->setStaleLockTime(0);
    if (!l->tryLock(0))
        return true;
    lock = std::move(l);
    g_held = true;
#endif
    return false;
}
}
