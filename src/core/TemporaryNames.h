#pragma once
#include <QString>
#include <QStringList>

// The one naming of the program's temporary files. Every file the program writes
// (a backup and its companion, a restore's copies, the logo, the skin number, an
// exported document or PDF, the template copy) is written first under a name made
// here, beside its target, and renamed over the target when whole. The start-up
// cleaning removes only names that match this naming for one of the program's own
// targets, so a file the program did not write is never touched.
//
// The form is ".<target name>.XXXXXX", the target name cut short (on a character
// boundary) so that the temporary with SQLite's longest suffix stays within the
// 255 bytes a file name may have.
namespace TemporaryNames {
// A new temporary path beside target, in the target's folder.
QString beside(const QString& targetPath);

// Whether fileName (a bare name, no folder) is a temporary of the program's naming
// for a target called targetName, with or without one of SQLite's suffixes.
bool isTemporaryOf(const QString& fileName, const QString& targetName);

// The longest target name (in bytes of its file-system encoding) whose temporary
// and journal still fit in a file name: longer names are cut short in the temporary.
inline constexpr int MaxTargetBytes = 255 - 2 - 6 - 8; // ".", ".", XXXXXX, "-journal"

// What SQLite may leave beside a temporary database copy.
inline const char* const SqliteSuffixes[] = { "-journal", "-wal", "-shm" };

// The program folder's own targets (relative to the folder) whose temporaries the
// start-up cleaning removes.
QStringList programFolderTargets();
}
