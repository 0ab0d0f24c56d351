#include "platform/SystemServices.h"
#include "core/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QLockFile>
#include <QNetworkInterface>
#include <algorithm>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

bool IsInternetConnected()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& i : interfaces) {
        const auto f = i.flags();
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning)
            || (f & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : i.addressEntries())
            if (!e.ip().isLoopback() && !e.ip().isLinkLocal() && !e.ip().isNull())
                return true;
    }
    return false;
}

namespace SingleInstance {
bool anotherIsRunning()
{
    static bool held = false;
    if (held)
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
    held = true; // the descriptor stays open until the process ends
#else
    static std::unique_ptr<QLockFile> lock;
    auto l = std::make_unique<QLockFile>(path);
    l->setStaleLockTime(0);
    if (!l->tryLock(0))
        return true;
    lock = std::move(l);
    held = true;
#endif
    return false;
}
}

namespace {
// The installed families of each named one, decided when the substitutions are installed.
QHash<QString, QStringList>& decidedFamilies()
{
    static QHash<QString, QStringList> decided;
    return decided;
}
}

void InstallFontSubstitutions()
{
    const QStringList persian
        = { QStringLiteral("Nazli"), QStringLiteral("Noto Naskh Arabic"), QStringLiteral("Noto Sans Arabic") };
    const QStringList latin
        = { QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans Arabic") };
    const std::pair<QString, QStringList> substitutions[] = {
        { QStringLiteral("B Nazanin"), persian },
        { QStringLiteral("B Mitra"), { QStringLiteral("Noto Naskh Arabic"), QStringLiteral("Nazli") } },
        { QStringLiteral("B Titr"), { QStringLiteral("Titr"), QStringLiteral("Noto Naskh Arabic") } },
        // The Latin families too: left to fontconfig, they would follow the desktop's language
        // (DejaVu Sans on a Persian desktop, Noto Sans elsewhere) and the windows, prints and
        // exported pictures would change with it.
        { QStringLiteral("Arial"), latin },
        { QStringLiteral("MS Sans Serif"), latin },
        { QStringLiteral("Tahoma"), latin },
        { QStringLiteral("Segoe UI"), latin },
    };
    const QStringList installed = QFontDatabase::families();
    for (const auto& [named, substitutes] : substitutions) {
        QFont::insertSubstitutions(named, substitutes);
        QStringList families;
        for (const QString& f : QStringList { named } + substitutes) {
            const auto at = std::find_if(installed.cbegin(), installed.cend(),
                [&](const QString& i) { return i.compare(f, Qt::CaseInsensitive) == 0; });
            if (at != installed.cend() && !families.contains(*at))
                families << *at;
        }
        if (!families.isEmpty())
            decidedFamilies().insert(named, families);
    }
}

QStringList InstalledFamilies(const QString& named)
{
    // A family without substitutes (or none installed) is left to the font system, as before.
    return decidedFamilies().value(named, QStringList { named });
}
