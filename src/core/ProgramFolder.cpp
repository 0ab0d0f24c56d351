/*
 * Builds data file paths from the executable's folder, unless setPath has stored another; storing
 * an empty text restores the default.
 */
#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString g_folder;
}

namespace ProgramFolder {
QString path()
{
    if (!g_folder.isEmpty())
        return g_folder;
    return QCoreApplication::applicationDirPath();
}

void setPath(const QString& folder) { g_folder = folder; }

QString filePath(const QString& name) { return QDir(path()).filePath(name); }
}
