#include "formats/StagedFile.h"

#include "core/Reason.h"
#include "core/TemporaryNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
QByteArray native(const QString& path) { return QFile::encodeName(path); }
}

QString StagedFile::throughLinks(const QString& path)
{
    QString at = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo fi(at);
        if (!fi.isSymLink())
            return at;
        const QString next = fi.symLinkTarget();
        if (next.isEmpty())
            return at;
        at = QDir::cleanPath(next);
    }
    return at;
}

StagedFile::StagedFile(const QString& target)
    : m_final(throughLinks(target))
{
}

StagedFile::~StagedFile() { discard(); }

void StagedFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty() && !m_renamed)
        ::unlink(native(m_temp).constData());
}

bool StagedFile::fail(const QString& reason, int errnum, QString* error)
{
    m_errno = errnum;
    if (error)
        *error = Reason::withSystemError(reason, errnum);
    discard();
    m_temp.clear();
    return false;
}

bool StagedFile::open(QString* error)
{
    const QString notWritten = u"فايل %1 نوشته نشد."_s.arg(Reason::quotedPath(m_final));
    struct stat st;
    mode_t mode = 0666;
    if (::stat(native(m_final).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return fail(notWritten, EISDIR, error);
        mode = st.st_mode & 07777;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        m_temp = TemporaryNames::beside(m_final);
        m_fd = ::open(native(m_temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            break;
        if (errno != EEXIST)
            return fail(notWritten, errno, error);
    }
    if (m_fd < 0)
        return fail(notWritten, EEXIST, error);
    // The umask applies to a new file as it would to the target written in place.
    if (::stat(native(m_final).constData(), &st) != 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(m_fd, mode);
    return true;
}

bool StagedFile::write(const QByteArray& bytes, QString* error)
{
    const QString notWritten = u"فايل %1 نوشته نشد."_s.arg(Reason::quotedPath(m_final));
    if (m_fd < 0)
        return fail(notWritten, EBADF, error);
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(notWritten, errno, error);
        }
        p += n;
        left -= n;
    }
    return true;
}

bool StagedFile::commit(QString* error)
{
    const QString notWritten = u"فايل %1 نوشته نشد."_s.arg(Reason::quotedPath(m_final));
    if (m_temp.isEmpty())
        return fail(notWritten, EBADF, error);
    if (m_fd < 0) {
        // Written by name (a printer): opened again to sync what reached the disk.
        m_fd = ::open(native(m_temp).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return fail(notWritten, errno, error);
    }
    if (::fsync(m_fd) != 0)
        return fail(notWritten, errno, error);
    if (::close(m_fd) != 0) {
        m_fd = -1;
        return fail(notWritten, errno, error);
    }
    m_fd = -1;
    if (std::rename(native(m_temp).constData(), native(m_final).constData()) != 0)
        return fail(notWritten, errno, error);
    m_renamed = true;
    const QString folder = QFileInfo(m_final).absolutePath();
    const int dir = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) {
        m_errno = errno;
        if (dir >= 0)
            ::close(dir);
        if (error)
            *error = Reason::withSystemError(
                u"فايل %1 نوشته شد، ولي ثبت پوشه آن روي ديسک تأييد نشد."_s.arg(Reason::quotedPath(m_final)), m_errno);
        return false;
    }
    ::close(dir);
    return true;
}

bool StagedFile::save(const QString& target, const QByteArray& bytes, QString* error)
{
    StagedFile f(target);
    return f.open(error) && f.write(bytes, error) && f.commit(error);
}
