#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A disk of a few kilobytes of its own (a tmpfs mounted on a temporary folder), to fill
// up part-way through a write. ok() is false where mounting is not allowed (not the
// superuser, or no mount in this container); the test then skips.
class TinyDisk {
public:
    explicit TinyDisk(int kib = 64)
    {
        if (!m_dir.isValid())
            return;
        QProcess mount;
        mount.start(QStringLiteral("mount"),
            { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=%1k").arg(kib),
                QStringLiteral("tmpfs"), m_dir.path() });
        m_ok = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    }
    ~TinyDisk()
    {
        if (!m_ok)
            return;
        QProcess umount;
        umount.start(QStringLiteral("umount"), { m_dir.path() });
        umount.waitForFinished(10000);
    }
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;

    bool ok() const { return m_ok; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};
