#pragma once
#include <QByteArray>
#include <QString>

// A file written under a temporary name beside its target (core/TemporaryNames.h)
// and put in place by one rename when whole, after its bytes and then its folder
// are synced. Until commit() succeeds the target keeps the bytes it had; a
// StagedFile that is not committed removes its temporary.
//
// A target that is a symbolic link is written through: the temporary lies beside
// the file the link names, and that file is replaced, so the link keeps pointing at
// the new bytes.
class StagedFile {
public:
    explicit StagedFile(const QString& target);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates the temporary (exclusively, with the target's permissions when it
    // exists). Writers either write() through this object or write the file by its
    // temporaryPath() themselves (a printer opening it by name).
    bool open(QString* error);
    bool write(const QByteArray& bytes, QString* error);

    // The path the bytes go to before the commit, and the file finally replaced.
    QString temporaryPath() const { return m_temp; }
    QString finalPath() const { return m_final; }

    // Syncs the temporary, renames it over the target and syncs the folder. On
    // failure before the rename the target is untouched and the temporary removed.
    // A failure to sync the folder after the rename is reported with
    // renamed() true: the new file is in place, only its durability is in doubt.
    bool commit(QString* error);
    bool renamed() const { return m_renamed; }

    // The errno of the last failure, so a caller can tell a full disk from the rest.
    int lastErrno() const { return m_errno; }

    // The whole of it for bytes already in memory.
    static bool save(const QString& target, const QByteArray& bytes, QString* error);

    // The file a chain of links ends at (the path itself when it is no link): the
    // file a write to path replaces.
    static QString throughLinks(const QString& path);

private:
    bool fail(const QString& reason, int errnum, QString* error);
    void discard();

    QString m_final;
    QString m_temp;
    int m_fd = -1;
    bool m_renamed = false;
    int m_errno = 0;
};
