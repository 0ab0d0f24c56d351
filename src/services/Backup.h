#pragma once
#include <QString>
#include <functional>

// Backup and restore of the main database file, DBAshvel.mdb, with the results
// file ThemeB.skn as a companion "<backup>.skn", so a restore brings back each
// subject's results with the subject.
//
// A backup is one snapshot of both files: their pages read through the program's own
// connection and file handles under one read transaction, checked, and marked with
// one backup id in both copies. The copies are synced under temporary names and put
// in place by renames that a note in the program folder lets the next start finish.
// A restore copies the backup's rows into the live files in one transaction across
// both, so SQLite's journals make it all or nothing.
namespace Backup {
// Runs before every chunk, so the window repaints and its clock keeps going.
using Yield = std::function<void()>;

// One step of a copy: the window is served between steps, about a millisecond apart.
inline constexpr qint64 ChunkSize = 1024 * 1024;

// "<backup>.skn": the copy of ThemeB.skn that goes with a backup.
QString companionPath(const QString& backupPath);
// The folder the dialogs open in; made when missing.
QString backFolder(const QString& programFolder);
bool ensureBackFolder(const QString& programFolder, QString* error);

// DBAshvel.mdb to destination, ThemeB.skn to its companion, as one snapshot. A
// destination that is a link is written through to the file it names. A snapshot
// that fails its check replaces no older backup. Fails while the program's own
// connection is inside a write transaction. When the pair is in place but the disk
// did not confirm it all, returns true with what is in doubt in notice.
bool backup(const QString& programFolder, const QString& destination, QString* error, const Yield& yield = {},
    QString* notice = nullptr);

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
    Unreadable, // a read of the file (or its drive) failed: the file is not to blame
    CompanionUnreadable,
};

struct Inspection {
    Refusal refusal = Refusal::None;
    bool sameAsMain = false; // the chosen path is DBAshvel.mdb itself
    bool hasCompanion = false;
    QString source; // the file a link chosen names, or the chosen file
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
    bool resultsSetAside = false; // no companion: the live results went with the kept pair
    QString keptMain; // the files as they were before, a backup in Back/
    QString keptCompanion;
    QString error;
    QString notice; // restored, but what the disk did not confirm
};

// Restores the file inspect() passed: keeps the live pair in Back/, then replaces the
// rows of DBAshvel.mdb (and of ThemeB.skn when the backup has its companion; without
// one, ThemeB.skn's results are emptied) with the backup's, in one transaction; the
// triggers and views the program does not make are dropped. Fails, changing nothing
// and keeping no pair, while another connection holds a file it must write.
RestoreResult restore(const QString& programFolder, const Inspection& inspected, const Yield& yield = {});

// Run at start, once this program holds the single-instance lock and before any
// window: finishes (or undoes) the renames of a backup stopped half-way when its note
// is one the program wrote, lets SQLite roll back any interrupted transaction of the
// live files, and removes the temporaries of the program's own naming. When the
// folders hold none of the names it acts on, it only lists them. Returns a message
// for the user ("" for none): a note it would not act on.
QString finishInterruptedWork(const QString& programFolder);
}
