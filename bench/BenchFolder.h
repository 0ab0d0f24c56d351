#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <functional>

#include "core/ProgramFolder.h"
#include "data/ProgramFolderSetup.h"

// Rows put into the main file of a program folder through a connection of their own,
// in one transaction; the connection is gone afterwards.
inline void FillMainFile(const QString& folder, const std::function<void(QSqlDatabase&)>& rows)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(folder + QStringLiteral("/DBAshvel.mdb"));
        db.open();
        db.transaction();
        rows(db);
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

// A program folder laid out in a temporary folder on the disk /tmp lives on, filled
// and made the program's folder.
struct BenchFolder {
    QTemporaryDir dir;
    explicit BenchFolder(const std::function<void(QSqlDatabase&)>& rows)
    {
        ProgramFolderSetup::layOutProgramFolder(dir.path());
        FillMainFile(dir.path(), rows);
        ProgramFolder::setPath(dir.path());
    }
};
