#pragma once
#include <QString>

#include "data/Database.h"

// Lays out the program folder: the four database files with their supplied rows,
// skin/skin.txt and the 48 skins. A file that exists is never touched: it is the
// clinic's data.
namespace ProgramFolderSetup {
bool layOutProgramFolder(const QString& folder, QString* error = nullptr);
// One database file from its schema and supplied rows, written to a temporary
// name and renamed into place.
bool createDatabaseFile(const QString& folder, DbFile file, QString* error = nullptr);
// The style sheet of skin n (1..48), made from the palette.
QString skinStyleSheet(int number);
}
