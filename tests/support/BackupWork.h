#pragma once
// The two pieces of work the kill tests and the second-start test interrupt, each made
// ready in a program folder the same way: a backup over an older backup of the folder,
// and a restore of another folder's backup. A child program is handed the work by name.
#include <QList>
#include <QMetaType>

#include "core/ProgramFolder.h"
#include "services/Backup.h"
#include "support/BackupFixtures.h"
#include "support/TestSupport.h"

struct BackupWork {
    QString name; // as a child program is handed it
    // Makes f ready for the work (f holds "old" already) and gives the backup it
    // writes or restores from.
    bool (*prepare)(const TestFolder& f, QString* path) = nullptr;
    bool (*run)(const QString& folder, const QString& path, QString* error, const Backup::Yield& yield) = nullptr;
};
Q_DECLARE_METATYPE(BackupWork)

namespace BackupWorks {
// The older backup holds "old", the folder "old" and "later".
inline bool prepareBackupOverOlder(const TestFolder& f, QString* path)
{
    *path = f.file("Back/pair.mdbB");
    if (!Backup::backup(f.path(), *path, nullptr))
        return false;
    AddSubject(f, "later");
    return true;
}

// Another folder's backup, holding "new".
inline bool prepareRestoreOfAnother(const TestFolder& f, QString* path)
{
    *path = f.file("Back/new.mdbB");
    {
        TestFolder second;
        AddSubject(second, "new");
        if (!Backup::backup(second.path(), *path, nullptr))
            return false;
    }
    ProgramFolder::setPath(f.path());
    return true;
}

inline bool runBackup(const QString& folder, const QString& path, QString* error, const Backup::Yield& yield)
{
    return Backup::backup(folder, path, error, yield);
}

inline bool runRestore(const QString& folder, const QString& path, QString* error, const Backup::Yield& yield)
{
    const Backup::RestoreResult r = Restore(folder, path, yield);
    if (error)
        *error = r.error;
    return r.ok;
}

inline BackupWork backup() { return { QStringLiteral("backup"), prepareBackupOverOlder, runBackup }; }
inline BackupWork restore() { return { QStringLiteral("restore"), prepareRestoreOfAnother, runRestore }; }

// The work a child program is handed by name; one with no run for a name it does not know.
inline BackupWork named(const QString& name)
{
    for (const BackupWork& w : { backup(), restore() })
        if (w.name == name)
            return w;
    return {};
}
}
