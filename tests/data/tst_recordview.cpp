#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "data/Binding.h"
#include "data/Database.h"
#include "data/ProgramFolderSetup.h"
#include "data/RecordView.h"
#include "support/TestSupport.h"

Q_DECLARE_METATYPE(DbFile)

class TestRecordView : public QObject {
    Q_OBJECT
private slots:
    void suppliedContents();
    void codesMatchExactly_data();
    void codesMatchExactly();
    void filterMissHasNoCurrentRow();
    void addNewThenRefreshDropsRow();
    void snapshotUntilRefresh();
    void fieldNamesIgnoreCase();
    void failedCommitIsReported();
    void reusedRowidIsNeverWritten_data();
    void reusedRowidIsNeverWritten();
    void transactionAcrossFilesRollsBack();
    void boundBoxes();
    void missingOrBrokenFileIsNamed_data();
    void missingOrBrokenFileIsNamed();
    void layoutNeverOverwrites();
};

// Adds one row to IDE through a view of its own, so views already open in the test do not show it
// until they refresh. QVERIFY returns from this helper only: after a failure here the calling test
// is marked failed but runs on.
static void addSubject(const QString& code)
{
    RecordView ide(DbFile::Main, QStringLiteral("IDE"));
    QVERIFY(ide.Refresh());
    ide.AddNew();
    ide.setValue(QStringLiteral("Code"), code);
    QVERIFY2(ide.CommitRecord(), qPrintable(ide.lastError()));
}

void TestRecordView::suppliedContents()
{
    TestFolder folder;
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT count(*) FROM QU"), QStringList { "90" });
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT QUs FROM QU WHERE ID = '17'"),
        QStringList { QString::fromUtf16(u"سوال 17") });
    QCOMPARE(folder.query("Theme.skn", "SELECT count(*), Check1 FROM Theme"), QStringList { "1|0" });
    QCOMPARE(folder.query("ThemeB.skn", "SELECT count(*) FROM BMales WHERE RAW2 = '90'"), QStringList { "1" });
    QCOMPARE(
        folder.query("ThemeB.skn", "SELECT count(*) FROM EMales WHERE RAW = '4.00' AND SOM = ''"), QStringList { "1" });
    QCOMPARE(folder.query("Logo.skn", "SELECT count(*) FROM pragma_table_info('Answer')"), QStringList { "90" });
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT count(*) FROM pragma_table_info('Answer')"), QStringList { "91" });
    QVERIFY(QFile::exists(folder.file("skin/48.skn")));
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT count(*) FROM IDE"), QStringList { "0" });
}

void TestRecordView::codesMatchExactly_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("quote") << "12'3";
    QTest::newRow("double quote") << "7\"";
    // Pasted as it is into Code = '...', this would read Code = '1' OR '1'='1' and match every
    // row, so the filter would count 3 and not 1.
    QTest::newRow("sql") << "1' OR '1'='1";
    QTest::newRow("trailing blank") << "5 ";
    QTest::newRow("persian") << QString::fromUtf16(u"کد۱");
}

void TestRecordView::codesMatchExactly()
{
    QFETCH(QString, code);
    TestFolder folder;
    // The plain codes are there as near misses: with "5 " as the third, a filter that trims would
    // find two rows.
    for (const QString& c : { QStringLiteral("5"), QStringLiteral("12"), code })
        addSubject(c);

    RecordView ide(DbFile::Main, QStringLiteral("IDE"));
    QVERIFY(ide.Refresh());
    QCOMPARE(ide.RecordCount(), 3);
    ide.Filter(QStringLiteral("Code"), code);
    QCOMPARE(ide.RecordCount(), 1);
    QCOMPARE(ide.value(QStringLiteral("Code")), code);
    // A longer code must miss too: 12'3 becomes 12'3x, which no row holds even though one is its
    // beginning.
    ide.Filter(QStringLiteral("Code"), code.trimmed() + QStringLiteral("x"));
    QCOMPARE(ide.RecordCount(), 0);
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT count(*) FROM IDE WHERE Code = ?", { code }), QStringList { "1" });
}

void TestRecordView::filterMissHasNoCurrentRow()
{
    TestFolder folder;
    addSubject(QStringLiteral("1"));
    RecordView ide(DbFile::Main, QStringLiteral("IDE"));
    QVERIFY(ide.Refresh());
    QLineEdit box;
    Binding::bind(&box, &ide, QStringLiteral("Code"));
    QCOMPARE(box.text(), QStringLiteral("1"));
    ide.Filter(QStringLiteral("Code"), QStringLiteral("2"));
    QCOMPARE(ide.RecordCount(), 0);
    QVERIFY(!ide.hasCurrent());
    QCOMPARE(box.text(), QString());
    // A box edited with no current row changes nothing.
    box.setText(QStringLiteral("9"));
    QVERIFY(!ide.hasPendingChange());
}

void TestRecordView::addNewThenRefreshDropsRow()
{
    TestFolder folder;
    addSubject(QStringLiteral("1"));
    RecordView answer(DbFile::Main, QStringLiteral("Answer"));
    QVERIFY(answer.Refresh());
    QCOMPARE(answer.RecordCount(), 0);
    answer.AddNew();
    answer.setValue(QStringLiteral("Code"), QStringLiteral("1"));
    // The uncommitted row already counts in the view, though the file has none until CommitRecord;
    // Refresh reloads from the file and so loses it.
    QCOMPARE(answer.RecordCount(), 1);
    answer.Refresh();
    QCOMPARE(answer.RecordCount(), 0);
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT count(*) FROM Answer"), QStringList { "0" });

    // A row made with the code alone holds 90 empty answers.
    answer.AddNew();
    answer.setValue(QStringLiteral("code"), QStringLiteral("1"));
    QVERIFY(answer.CommitRecord());
    // SQLite's || gives NULL once an operand is NULL, so the first column reads as empty whether
    // the answers are NULL or empty text.
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT \"1\" || \"45\" || \"90\", Code FROM Answer"), QStringList { "|1" });
    QCOMPARE(answer.RecordCount(), 1);
}

void TestRecordView::snapshotUntilRefresh()
{
    TestFolder folder;
    addSubject(QStringLiteral("1"));
    RecordView a(DbFile::Main, QStringLiteral("IDE"));
    QVERIFY(a.Refresh());
    addSubject(QStringLiteral("2"));
    QCOMPARE(a.RecordCount(), 1);
    // Filter works on the rows already read, so the row just added by the other view is not found.
    // Refresh also lifts the filter: were Code = 2 still in force, the count after it would be 1
    // and not 2.
    a.Filter(QStringLiteral("Code"), QStringLiteral("2"));
    QCOMPARE(a.RecordCount(), 0);
    a.Refresh();
    QCOMPARE(a.RecordCount(), 2);
    a.MoveLast();
    QCOMPARE(a.value(QStringLiteral("Code")), QStringLiteral("2"));
    a.MovePrevious();
    QCOMPARE(a.value(QStringLiteral("Code")), QStringLiteral("1"));
    a.Sort(QStringLiteral("Code"));
    a.MoveLast();
    QCOMPARE(a.value(QStringLiteral("Code")), QStringLiteral("2"));
}

void TestRecordView::fieldNamesIgnoreCase()
{
    TestFolder folder;
    RecordView qu(DbFile::Main, QStringLiteral("QU"));
    QVERIFY(qu.Refresh());
    qu.Filter(QStringLiteral("id"), QStringLiteral("3"));
    QCOMPARE(qu.value(QStringLiteral("QUS")), qu.value(QStringLiteral("QUs")));
    qu.setValue(QStringLiteral("QUS"), QStringLiteral("text"));
    QCOMPARE(qu.value(QStringLiteral("qus")), QStringLiteral("text"));
    QVERIFY(qu.CommitRecord());
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT QUs FROM QU WHERE ID = '3'"), QStringList { "text" });
}

void TestRecordView::failedCommitIsReported()
{
    TestFolder folder;
    addSubject(QStringLiteral("1"));
    RecordView ide(DbFile::Main, QStringLiteral("IDE"));
    QVERIFY(ide.Refresh());
    ide.Filter(QStringLiteral("Code"), QStringLiteral("1"));

    // The row went away under the view: an update that hits nothing is a failure, never an insert.
    folder.exec("DBAshvel.mdb", "DELETE FROM IDE");
    // The view still holds the deleted row, so the edit itself is accepted and the loss shows at
    // CommitRecord.
    ide.setValue(QStringLiteral("FName"), QStringLiteral("A"));
    QVERIFY(!ide.CommitRecord());
    QVERIFY(!ide.lastError().isEmpty());
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT count(*) FROM IDE"), QStringList { "0" });

    // The file refuses the write.
    folder.exec("DBAshvel.mdb", "CREATE TRIGGER refuse BEFORE INSERT ON IDE BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Reloading drops the edit of the vanished row, so the next commit concerns the new row alone.
    ide.Refresh();
    ide.AddNew();
    ide.setValue(QStringLiteral("Code"), QStringLiteral("2"));
    QVERIFY(!ide.CommitRecord());
    QVERIFY(ide.lastError().contains(QStringLiteral("refused")));
    // The rejected values stay pending, so a failed save does not throw away what was entered.
    QVERIFY(ide.hasPendingChange());
}

void TestRecordView::reusedRowidIsNeverWritten_data()
{
    QTest::addColumn<DbFile>("db");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key"); // "" for a table without one
    QTest::addColumn<QString>("field"); // the one written
    QTest::addColumn<bool>("deleting");
    QTest::newRow("IDE update") << DbFile::Main << "DBAshvel.mdb"
                                << "IDE"
                                << "Code"
                                << "FName" << false;
    QTest::newRow("IDE delete") << DbFile::Main << "DBAshvel.mdb"
                                << "IDE"
                                << "Code"
                                << "FName" << true;
    QTest::newRow("QU update") << DbFile::Main << "DBAshvel.mdb"
                               << "QU"
                               << "ID"
                               << "QUs" << false;
    QTest::newRow("keyless update") << DbFile::Logo << "Logo.skn"
                                    << "Answer"
                                    << ""
                                    << "1" << false;
}

void TestRecordView::reusedRowidIsNeverWritten()
{
    QFETCH(DbFile, db);
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, field);
    QFETCH(bool, deleting);
    TestFolder folder;
    folder.exec(file, QStringLiteral("DELETE FROM \"%1\"").arg(table));
    const QString insert = key.isEmpty()
        ? QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?)").arg(table, field)
        : QStringLiteral("INSERT INTO \"%1\" (\"%2\", \"%3\") VALUES (?, ?)").arg(table, key, field);
    const QVariantList oldRow = key.isEmpty() ? QVariantList { "old" } : QVariantList { "7", "old" };
    const QVariantList newRow = key.isEmpty() ? QVariantList { "other" } : QVariantList { "8", "other" };
    folder.exec(file, insert, oldRow);

    RecordView view(db, table);
    QVERIFY(view.Refresh());
    QCOMPARE(view.value(field), QStringLiteral("old"));
    // Deleted elsewhere; the next row takes the freed rowid.
    folder.exec(file, QStringLiteral("DELETE FROM \"%1\"").arg(table));
    folder.exec(file, insert, newRow);
    QCOMPARE(folder.query(file, QStringLiteral("SELECT rowid FROM \"%1\"").arg(table)), QStringList { "1" });

    if (deleting) {
        QVERIFY(!view.Delete());
    } else {
        view.setValue(field, QStringLiteral("changed"));
        QVERIFY(!view.CommitRecord());
    }
    QVERIFY(!view.lastError().isEmpty());
    QCOMPARE(
        folder.query(file, QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(field, table)), QStringList { "other" });
}

void TestRecordView::transactionAcrossFilesRollsBack()
{
    TestFolder folder;
    // IDE and TIDE live in different files. The trigger lets the first commit succeed and the
    // second fail, which is the case where a half-saved subject could remain.
    folder.exec("ThemeB.skn", "CREATE TRIGGER refuse BEFORE INSERT ON TIDE BEGIN SELECT RAISE(ABORT, 'refused'); END");
    RecordView ide(DbFile::Main, QStringLiteral("IDE"));
    RecordView tide(DbFile::ThemeB, QStringLiteral("TIDE"));
    QVERIFY(ide.Refresh() && tide.Refresh());
    {
        // The inner braces matter: the destructor at their end does the rollback, and the count
        // below has to run after it.
        Transaction t;
        QVERIFY(t.isActive());
        ide.AddNew();
        ide.setValue(QStringLiteral("Code"), QStringLiteral("1"));
        QVERIFY(ide.CommitRecord());
        tide.AddNew();
        tide.setValue(QStringLiteral("Code"), QStringLiteral("1"));
        QVERIFY(!tide.CommitRecord());
    } // not committed: rolled back
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT count(*) FROM IDE"), QStringList { "0" });

    folder.exec("ThemeB.skn", "DROP TRIGGER refuse");
    // The views still hold rows from the undone attempt; reloading makes them match the files
    // before new rows are added.
    ide.Refresh();
    tide.Refresh();
    Transaction t;
    ide.AddNew();
    ide.setValue(QStringLiteral("Code"), QStringLiteral("1"));
    tide.AddNew();
    tide.setValue(QStringLiteral("Code"), QStringLiteral("1"));
    QVERIFY(ide.CommitRecord() && tide.CommitRecord());
    QVERIFY(t.commit());
    QCOMPARE(folder.query("ThemeB.skn", "SELECT Code FROM TIDE"), QStringList { "1" });
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT Code FROM IDE"), QStringList { "1" });
}

void TestRecordView::boundBoxes()
{
    TestFolder folder;
    RecordView theme(DbFile::Theme, QStringLiteral("Theme"));
    QVERIFY(theme.Refresh());
    QLineEdit name;
    QCheckBox flag;
    Binding::bind(&name, &theme, QStringLiteral("Name"));
    Binding::bind(&flag, &theme, QStringLiteral("Check1"));
    QVERIFY(!flag.isChecked());

    // Moving the view does not make a pending change; typing does.
    theme.Refresh();
    QVERIFY(!theme.hasPendingChange());
    name.setText(QString::fromUtf16(u"کلينيک"));
    flag.setChecked(true);
    QVERIFY(theme.hasPendingChange());
    QVERIFY(theme.CommitRecord());
    QCOMPARE(
        folder.query("Theme.skn", "SELECT Name, Check1 FROM Theme"), QStringList { QString::fromUtf16(u"کلينيک|1") });

    // A field set by the program reaches the box.
    theme.setValue(QStringLiteral("name"), QStringLiteral("B"));
    QCOMPARE(name.text(), QStringLiteral("B"));
    // Change handlers run only on a real change.
    QSignalSpy changed(&name, &QLineEdit::textChanged);
    name.setText(QStringLiteral("B"));
    QCOMPARE(changed.count(), 0);

    // A row read into a narrow box shows the start of its text, not its end.
    name.resize(40, name.sizeHint().height());
    theme.setValue(QStringLiteral("Name"), QString::fromUtf16(u"فوق ليسانس روانشناسي باليني"));
    QVERIFY(theme.CommitRecord());
    theme.Refresh();
    QCOMPARE(name.cursorPosition(), 0);
}

void TestRecordView::missingOrBrokenFileIsNamed_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("remove");
    QTest::newRow("missing results") << "ThemeB.skn" << true;
    QTest::newRow("broken main") << "DBAshvel.mdb" << false;
    QTest::newRow("broken clinic") << "Theme.skn" << false;
}

void TestRecordView::missingOrBrokenFileIsNamed()
{
    QFETCH(QString, file);
    QFETCH(bool, remove);
    TestFolder folder;
    // Both cases start by deleting the file; the broken ones then put 4096 letters in its place,
    // which lack the header a SQLite database begins with.
    QFile::remove(folder.file(file));
    if (!remove) {
        QFile f(folder.file(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    QString error;
    QVERIFY(!Database::check(&error));
    QVERIFY2(error.contains(file), qPrintable(error));
    // The view asks for IDE in the main file, yet the cases with Theme.skn and ThemeB.skn must
    // fail it as well: one bad file among these stops the view from loading, and the message names
    // that file.
    RecordView view(DbFile::Main, QStringLiteral("IDE"));
    QVERIFY(!view.Refresh());
    QVERIFY(view.lastError().contains(file));
    QCOMPARE(view.RecordCount(), 0);
}

void TestRecordView::layoutNeverOverwrites()
{
    TestFolder folder;
    addSubject(QStringLiteral("kept"));
    // The connection is closed before the layout step runs over a folder that already has its
    // files. That step has to report success and leave them as they are, or a second run would
    // wipe the subjects.
    Database::close();
    QString error;
    QVERIFY(ProgramFolderSetup::layOutProgramFolder(folder.path(), &error));
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT Code FROM IDE"), QStringList { "kept" });
}

// The bound boxes are widgets, so the test needs the application object that QTEST_MAIN creates.
QTEST_MAIN(TestRecordView)
#include "tst_recordview.moc"
