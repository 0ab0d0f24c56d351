#pragma once
// The note of a backup's two renames, kept in the program folder while the backup
// runs: "stage" while the copies are made (the next start removes them), "commit"
// once both are synced (the next start puts them in place). Internal to services/backup.
#include <QByteArray>
#include <QList>
#include <QString>

namespace PendingRenames {
struct Rename {
    QString temp;
    QString destination;
};

QString notePath(const QString& programFolder);

// Writes the note; only the "commit" note is synced (a lost "stage" note costs no
// more than temporaries left beside the backup). errnum gets the system's error.
bool write(
    const QString& programFolder, const QByteArray& state, const QList<Rename>& renames, QString* error, int* errnum);
bool remove(const QString& programFolder, QString* error);

// What a note found at start holds, and whether the program itself could have
// written it: two renames of a backup and its companion, each a temporary of the
// program's naming in its destination's own folder, no destination one of the
// program's own files.
struct Note {
    bool present = false;
    bool trusted = false;
    bool namesFiles = false; // an untrusted note that names anything is told
    QByteArray state;
    QList<Rename> renames;
};
Note read(const QString& programFolder);

// An untrusted note is renamed out of the way, so it is neither acted on nor read again.
QString setAsidePath(const QString& programFolder);
}
