#pragma once
#include <QString>
#include <functional>

// Backup and restore of the main database file, DBAshvel.mdb, with the results
// file ThemeB.skn as a companion "<backup>.skn", so a restore brings back each
// subject's results with the subject.
//
// Every copy goes to a temporary file beside its destination, is synced and then
// renamed over it: a failure or a killed program leaves the destination as it was.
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

// The same, for a database file: the source is read under a read transaction of a
// connection of its own, so no write can land half-way through the copy.
bool CopyDatabase(const QString& source, const QString& destination, QString* error, const Yield& yield = {});

// "<backup>.skn": the copy of ThemeB.skn that goes with a backup.
QString companionPath(const QString& backupPath);
// The folder the dialogs open in; made when missing.
QString backFolder(const QString& programFolder);
bool ensureBackFolder(const QString& programFolder, QString* error);

// DBAshvel.mdb to destination, ThemeB.skn to its companion.
bool backup(const QString& programFolder, const QString& destination, QString* error, const Yield& yield = {});

// Why a file may not replace the main database.
enum class Refusal { None, Missing, NotDatabase, Damaged, WrongShape, CompanionDamaged };

struct Inspection {
    Refusal refusal = Refusal::None;
    bool sameAsMain = false; // the chosen file is DBAshvel.mdb itself
    bool hasCompanion = false;
    QString detail;
    bool ok() const { return refusal == Refusal::None; }
};

// A file of the program's own shape: an SQLite file whose integrity check passes
// and which holds IDE, Answer and QU; a companion beside it must hold the tables
// of ThemeB.skn and pass the same check.
Inspection inspect(const QString& programFolder, const QString& source);

struct RestoreResult {
    bool ok = false;
    Refusal refusal = Refusal::None; // set when the chosen file was refused
    bool companionRestored = false;
    QString keptMain; // where the replaced DBAshvel.mdb was kept (in Back/)
    QString keptCompanion;
    QString error;
};

// Closes the program's connection, keeps the files it replaces in Back/, then
// replaces DBAshvel.mdb (and ThemeB.skn when the backup has its companion). Fails,
// changing nothing, while another connection of this program holds a file open.
RestoreResult restore(const QString& programFolder, const QString& source, const Yield& yield = {});
}
