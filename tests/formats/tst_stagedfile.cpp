#include "core/TemporaryNames.h"
#include "formats/StagedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
}

class TestStagedFile : public QObject {
    Q_OBJECT
private slots:
    void replacesWholeAndLeavesNoTemporary()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"report.pdf"_s);
        writeAll(target, "old");
        QString error;
        QVERIFY2(StagedFile::save(target, "new bytes", &error), qPrintable(error));
        QCOMPARE(readAll(target), QByteArray("new bytes"));
        QCOMPARE(entries(dir.path()), QStringList { u"report.pdf"_s });
    }

    void uncommittedKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"list.pdf"_s);
        writeAll(target, "old");
        {
            StagedFile f(target);
            QString error;
            QVERIFY(f.open(&error));
            QVERIFY(f.write("half of it", &error));
            QVERIFY(QFile::exists(f.temporaryPath()));
            QVERIFY(TemporaryNames::isTemporaryOf(QFileInfo(f.temporaryPath()).fileName(), u"list.pdf"_s));
        }
        QCOMPARE(readAll(target), QByteArray("old"));
        QCOMPARE(entries(dir.path()), QStringList { u"list.pdf"_s });
    }

    void writtenByNameThenCommitted()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"out.docx"_s);
        StagedFile f(target);
        QString error;
        QVERIFY(f.open(&error));
        writeAll(f.temporaryPath(), "printed"); // as a printer opening the path would
        QVERIFY2(f.commit(&error), qPrintable(error));
        QCOMPARE(readAll(target), QByteArray("printed"));
    }

    void linkWrittenThrough()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(u"stick"_s);
        const QString real = dir.filePath(u"stick/backup.mdbB"_s);
        writeAll(real, "old");
        const QString link = dir.filePath(u"link.mdbB"_s);
        QVERIFY(QFile::link(real, link));
        QString error;
        QVERIFY2(StagedFile::save(link, "new", &error), qPrintable(error));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(real), QByteArray("new"));
        QCOMPARE(entries(dir.filePath(u"stick"_s)), QStringList { u"backup.mdbB"_s });
    }

    void missingFolderFailsInPersian()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!StagedFile::save(dir.filePath(u"no/such/file.pdf"_s), "x", &error));
        QVERIFY(error.startsWith(u"فايل"_s));
        QVERIFY(error.contains(u'\n'));
    }

    void longNamesKeepTheirTemporaryWithinLimits()
    {
        QTemporaryDir dir;
        // 120 Persian letters: 240 bytes, a name the file system takes.
        const QString name = QString(120, QChar(0x0628));
        const QString target = dir.filePath(name);
        StagedFile f(target);
        QString error;
        QVERIFY2(f.open(&error), qPrintable(error));
        const QByteArray temp = QFile::encodeName(QFileInfo(f.temporaryPath()).fileName());
        QVERIFY(temp.size() + 8 <= 255);
        QVERIFY(TemporaryNames::isTemporaryOf(QFileInfo(f.temporaryPath()).fileName(), name));
        QVERIFY(f.write("x", &error) && f.commit(&error));
        QCOMPARE(readAll(target), QByteArray("x"));
    }

    void namingTable_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("temporary");
        QTest::newRow("temporary") << u".Ashvel.jpg.a1B2c3"_s << u"Ashvel.jpg"_s << true;
        QTest::newRow("journal of one") << u".DBAshvel.mdb.a1B2c3-journal"_s << u"DBAshvel.mdb"_s << true;
        QTest::newRow("the target itself") << u"Ashvel.jpg"_s << u"Ashvel.jpg"_s << false;
        QTest::newRow("another target") << u".ThemeB.skn.a1B2c3"_s << u"Theme.skn"_s << false;
        QTest::newRow("tail too short") << u".Ashvel.jpg.a1B2c"_s << u"Ashvel.jpg"_s << false;
        QTest::newRow("foreign suffix") << u".Ashvel.jpg.a1B2c3.bak"_s << u"Ashvel.jpg"_s << false;
        QTest::newRow("no leading dot") << u"Ashvel.jpg.a1B2c3"_s << u"Ashvel.jpg"_s << false;
        QTest::newRow("path step in tail") << u".Ashvel.jpg.a1/2c3"_s << u"Ashvel.jpg"_s << false;
    }
    void namingTable()
    {
        QFETCH(QString, file);
        QFETCH(QString, target);
        QFETCH(bool, temporary);
        QCOMPARE(TemporaryNames::isTemporaryOf(file, target), temporary);
    }
};

QTEST_GUILESS_MAIN(TestStagedFile)
#include "tst_stagedfile.moc"
