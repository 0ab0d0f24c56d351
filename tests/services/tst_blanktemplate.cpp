// The copy of the blank template the clinician fills: a free name, the shipped bytes,
// and on a disk that fills up part-way no half copy left behind.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

#include "core/Reason.h"
#include "services/BlankTemplate.h"
#include "support/TestSupport.h"
#include "support/SmallDisk.h"

using namespace Qt::StringLiterals;

class TestBlankTemplate : public QObject {
    Q_OBJECT
private slots:
    void copiesUnderAFreeName();
    void fullDiskLeavesNoHalfCopy();

private:
    // A program folder whose template is `bytes`.
    static bool Ship(const QTemporaryDir& program, const QByteArray& bytes)
    {
        QFile f(QDir(program.path()).filePath(QLatin1String(BlankTemplate::FileName)));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
};

void TestBlankTemplate::copiesUnderAFreeName()
{
    QTemporaryDir program, documents;
    const QByteArray shipped = "PK the blank template " + QByteArray(5000, 't');
    QVERIFY(Ship(program, shipped));
    const QString filled = QDir(documents.path()).filePath(u"Ashvel-Template.xlsx"_s);
    {
        QFile f(filled);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("filled by the clinician"));
    }
    QString copy, error;
    QVERIFY2(BlankTemplate::copyForFilling(program.path(), documents.path(), &copy, &error), qPrintable(error));
    QCOMPARE(QFileInfo(copy).fileName(), u"Ashvel-Template (2).xlsx"_s);
    QCOMPARE(ReadAll(copy), shipped);
    QCOMPARE(ReadAll(filled), QByteArray("filled by the clinician"));
    QVERIFY(QFileInfo(copy).isWritable());
    QCOMPARE(QDir(documents.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestBlankTemplate::fullDiskLeavesNoHalfCopy()
{
    SmallDisk disk(64 * 1024);
    if (!disk.ok())
        QSKIP("no tmpfs can be mounted here");
    QTemporaryDir program;
    QVERIFY(Ship(program, QByteArray(200 * 1024, 'x'))); // larger than the disk
    QString copy, error;
    QVERIFY(!BlankTemplate::copyForFilling(program.path(), disk.path(), &copy, &error));
    QCOMPARE(copy, QString());
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // Persian first, then the cause, then the system's words.
    QVERIFY2(error.startsWith(u"فايل"_s), qPrintable(error));
    QVERIFY2(error.contains(Reason::systemCause(ENOSPC)), qPrintable(error));
    QVERIFY2(error.contains(Reason::systemWords(ENOSPC)), qPrintable(error));
}

QTEST_MAIN(TestBlankTemplate)
#include "tst_blanktemplate.moc"
