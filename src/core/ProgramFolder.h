#pragma once
#include <QString>

// The folder that holds the executable and, beside it, the program's data files.
namespace ProgramFolder {
QString path();
// Tests point the program at a folder of their own.
void setPath(const QString& folder);
QString filePath(const QString& name);
}
