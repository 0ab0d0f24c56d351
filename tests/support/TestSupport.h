#pragma once
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

// A program folder of its own for one test: the database files and skins laid
// out as the build lays them out, the program pointed at it.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const;
    // Runs one SQL statement on a file of the folder with its own connection.
    QStringList query(const QString& dbFile, const QString& sql, const QVariantList& binds = {}) const;
    void exec(const QString& dbFile, const QString& sql, const QVariantList& binds = {}) const;

private:
    QTemporaryDir m_dir;
};
