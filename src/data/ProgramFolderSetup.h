#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include "data/Database.h"

// Lays out the program folder: the four database files with their supplied rows,
// skin/skin.txt and the 48 skins. A file that exists is never touched: it is the
// clinic's data.
namespace ProgramFolderSetup {
bool layOutProgramFolder(const QString& folder, QString* error = nullptr);
// One database file from its schema and supplied rows, written to a temporary
// name and renamed into place.
bool createDatabaseFile(const QString& folder, DbFile file, QString* error = nullptr);
// The columns the creation script gives each table of a file, table by table in the
// script's order; names as the script spells them.
struct TableColumns {
    QString table;
    QStringList columns;
};
const QList<TableColumns>& createdColumns(DbFile file);
// The style sheet of skin n (1..48), made from the palette.
QString skinStyleSheet(int number);
}
