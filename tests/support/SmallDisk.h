#pragma once
// A small disk of its own for a test (a tmpfs of the size asked for), to be filled
// until no room is left: a full disk as the system reports it. ok() is false where
// this system does not let a test mount one (not the superuser); the test then skips.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/ProgramFolder.h"
#include "data/Database.h"
#include "data/ProgramFolderSetup.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes)
    {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        m_ok = m_dir.isValid()
            && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_ok)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return m_ok; }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    // Writes a filler file until the disk takes no more; leave bytes are then given back.
    void fill(qint64 leave = 0)
    {
        const QByteArray path = QFile::encodeName(file(QStringLiteral("filler")));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const QByteArray block(64 * 1024, 'f');
        for (int size = block.size(); fd >= 0 && size > 0;) {
            const ssize_t n = ::write(fd, block.constData(), size_t(size));
            if (n < 0 && errno == ENOSPC)
                size /= 2;
            else if (n < 0)
                break;
        }
        if (fd >= 0) {
            if (leave > 0) {
                const off_t end = ::lseek(fd, 0, SEEK_END);
                ::ftruncate(fd, end > leave ? end - leave : 0);
            }
            ::close(fd);
        }
    }
    // Gives the room the filler took back.
    void empty() { QFile::remove(file(QStringLiteral("filler"))); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// A program folder laid out on a small disk and made the program's folder for the life
// of the object; ok() is false, with the reason in error(), where it could not be laid out.
class ProgramFolderOnDisk {
public:
    explicit ProgramFolderOnDisk(const SmallDisk& disk)
        : m_path(disk.file(QStringLiteral("program")))
    {
        if (!QDir().mkpath(m_path))
            m_error = QStringLiteral("cannot make ") + m_path;
        else
            m_ok = ProgramFolderSetup::layOutProgramFolder(m_path, &m_error);
        Database::close();
        ProgramFolder::setPath(m_path);
    }
    ~ProgramFolderOnDisk()
    {
        Database::close();
        ProgramFolder::setPath(QString());
    }
    ProgramFolderOnDisk(const ProgramFolderOnDisk&) = delete;
    ProgramFolderOnDisk& operator=(const ProgramFolderOnDisk&) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString path() const { return m_path; }
    QString file(const QString& name) const { return QDir(m_path).filePath(name); }

private:
    QString m_path, m_error;
    bool m_ok = false;
};
