#pragma once
#include <QString>
#include <functional>

// Backup and restore of the main database file, DBAshvel.mdb, with the results
// file ThemeB.skn as a companion "<backup>.skn", so a restore brings back each
// subject's results with the subject.
//
// A backup is one snapshot of both files, taken through SQLite on the program's own
// connection under one read transaction, with one backup id written into both
// copies. The copies are synced under temporary names and put in place by renames
// that a note in the program folder lets the next start finish. A restore copies the
// backup's rows into the live files in one transaction across both, so SQLite's
// journals make it all or nothing.
namespace Backup {
// Runs before every chunk, so the window repaints and its clock keeps going.
using Yield = std::function<void()>;

// One step of a copy: the window is served between steps, about a millisecond apart.
inline constexpr qint64 ChunkSize = 1024 * 1024;

// A byte copy of source to destination, one chunk at a time. Exactly the bytes
// the source held when it was opened reach the destination. The same file as
// source and destination is a success that changes nothing. On failure returns
// false with a description, and the destination is unchanged.
bool CopyFileInChunks(const QString& source, const QString& destination, QString* error, const Yield& yield = {});

// "<backup>.skn": the copy of ThemeB.skn that goes with a backup.
QString companionPath(const QString& backupPath);
// The folder the dialogs open in; made when missing.
QString backFolder(const QString& programFolder);
bool ensureBackFolder(const QString& programFolder, QString* error);

// DBAshvel.mdb to destination, ThemeB.skn to its companion, as one snapshot. Fails
// while the program's own connection is inside a write transaction.
bool backup(const QString& programFolder, const QString& destination, QString* error, const Yield& yield = {});

// Why a file may not replace the main database.
enum class Refusal {
    None,
    Missing,
    NotDatabase,
    Damaged,
    WrongShape,
    CompanionDamaged,
    CompanionOfAnotherBackup, // the two files carry different backup ids, or none
    ProgramFile, // a link to one of the program's own database files
};

struct Inspection {
    Refusal refusal = Refusal::None;
    bool sameAsMain = false; // the chosen path is DBAshvel.mdb itself
    bool hasCompanion = false;
    QString detail;
    bool ok() const { return refusal == Refusal::None; }
};

// A file of the program's own shape: an SQLite file whose integrity check passes
// and which holds every table the program makes with all its columns; a companion
// beside it must be the same for ThemeB.skn and carry the same backup id. A file
// in WAL mode is brought back to the rollback journal first (its log checkpointed).
Inspection inspect(const QString& programFolder, const QString& source);

struct RestoreResult {
    bool ok = false;
    Refusal refusal = Refusal::None; // set when the chosen file was refused
    bool companionRestored = false;
    QString keptMain; // the files as they were before, a backup in Back/
    QString keptCompanion;
    QString error;
};

// Keeps the live pair in Back/, then replaces the rows of DBAshvel.mdb (and of
// ThemeB.skn when the backup has its companion) with the backup's, in one
// transaction; the triggers and views the program does not make are dropped. Fails,
// changing nothing, while another connection holds a file it must write.
RestoreResult restore(const QString& programFolder, const QString& source, const Yield& yield = {});

// Run at start before any window: finishes (or undoes) the renames of a backup
// that was stopped half-way, lets SQLite roll back any interrupted transaction of
// the live files, and removes the temporary copies of the program's own naming. When
// the two folders hold none of the names it acts on, it only lists them.
void finishInterruptedWork(const QString& programFolder);

// Tests stop the program at every step that makes a change durable (a sync, a
// rename, a removal); the hook is told each one as it has been done.
using StepHook = void (*)(const char* step);
void setStepHook(StepHook hook);
}
