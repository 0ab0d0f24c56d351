#pragma once
#include <QByteArray>
#include <QDir>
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

// A subject's rows lie in five tables: IDE and Answer in DBAshvel.mdb, TIDE, RIDE and
// SUMIDE in ThemeB.skn. The IDE row is each test's own (its fields differ); this adds the
// bare rows of the other four, as registration and scoring leave them.
void addSubjectRowsBesideIde(const TestFolder& f, const QString& code);
// The subject's rows over all five tables: 5 while whole, 0 once deleted.
int subjectRowCount(const TestFolder& f, const QString& code);

// A file's bytes; "<missing>" when it cannot be read, so a comparison shows why.
QByteArray ReadAll(const QString& path);

// Makes a file or folder unwritable for the life of the object, for the superuser
// too (the immutable attribute, where chmod would not stop root). ok() is false when
// this system does not allow it; the test then skips.
class ReadOnlyPath {
public:
    explicit ReadOnlyPath(const QString& path);
    ~ReadOnlyPath();
    ReadOnlyPath(const ReadOnlyPath&) = delete;
    ReadOnlyPath& operator=(const ReadOnlyPath&) = delete;
    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_ok = false;
    bool m_immutable = false;
};

// Every row of every table of a database file but the backup id, table by table
// in rowid order, each as "table|value|value..."; "<unopened>" or "<damaged>" say why
// not. Two files with the same rows give the same list whatever their bytes.
QStringList TableRows(const QString& path);
// The backup id a file carries ("" for none).
QString BackupIdOf(const QString& path);

// HOME pointed at another folder for the life of the object, and the desktop's folder
// settings read from there: the documents folder is then that home's.
class OtherHome {
public:
    explicit OtherHome(const QString& home)
        : m_home(qgetenv("HOME"))
        , m_config(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", home.toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
    }
    ~OtherHome()
    {
        qputenv("HOME", m_home);
        if (m_config.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_config);
    }

    OtherHome(const OtherHome&) = delete;
    OtherHome& operator=(const OtherHome&) = delete;

private:
    QByteArray m_home, m_config;
};

// The current folder for the life of the object: a program started from its own folder.
class StartedFrom {
public:
    explicit StartedFrom(const QString& folder)
        : m_before(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~StartedFrom() { QDir::setCurrent(m_before); }
    StartedFrom(const StartedFrom&) = delete;
    StartedFrom& operator=(const StartedFrom&) = delete;

private:
    QString m_before;
};
