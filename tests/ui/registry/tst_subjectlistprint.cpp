// The subject list in its preview holds the list of the click: a delete, a registration
// that takes a deleted row's rowid and a scoring made while it is open change neither
// the pages shown nor those still to be shown, and the file stays free for writes.
#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "data/ClinicStore.h"
#include "data/RecordView.h"
#include "data/SubjectStore.h"
#include "data/Tables.h"
#include "platform/Fonts.h"
#include "reports/SubjectListReport.h"
#include "reports/engine/ReportPrinter.h"
#include "services/Registration.h"
#include "services/ScoringRun.h"
#include "support/PdfText.h"
#include "support/TestSupport.h"
#include "support/ui/UiTestSupport.h"
#include "ui/common/PrintPreview.h"
#include "ui/registry/SubjectListPrint.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int Subjects = 250;

// 250 registered subjects, every fifth of group A, the rest (the last row too) of group B.
void Fill(const TestFolder& f)
{
    for (int i = 1; i <= Subjects; ++i) {
        const QString code = QString::number(1000 + i);
        QVariantList binds { code, i % 5 == 1 ? u"A"_s : u"B"_s };
        for (int k = 0; k < 12; ++k)
            binds << u"%1.%2"_s.arg(k).arg(i % 100, 2, 10, QChar(u'0'));
        f.exec(u"DBAshvel.mdb"_s,
            u"INSERT INTO IDE (Code, FName, LName, Sen, Jens, \"Group\", SOM, OC, \"INT\", DEP, ANX, HOS, PHOB, "
            "PAR, PYS, GSI, PST, PSDI) VALUES (?, 'نام', 'خانواده', '30', 'زن', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            binds);
        addSubjectRowsBesideIde(f, code);
    }
    f.exec(u"Theme.skn"_s, u"UPDATE Theme SET Adress = 'تهران خيابان آزادي'"_s);
}

// The group's rows as the file holds them now, read by the test's own SQL.
QVector<SubjectListRow> GroupRows(const TestFolder& f, const QString& group)
{
    QVector<SubjectListRow> rows;
    const QStringList lines = f.query(u"DBAshvel.mdb"_s,
        u"SELECT Code || '|' || coalesce(SOM,'') || '|' || coalesce(OC,'') || '|' || coalesce(\"INT\",'') || '|' || "
        "coalesce(DEP,'') || '|' || coalesce(ANX,'') || '|' || coalesce(HOS,'') || '|' || coalesce(PHOB,'') || '|' || "
        "coalesce(PAR,'') || '|' || coalesce(PYS,'') || '|' || coalesce(GSI,'') || '|' || coalesce(PST,'') || '|' || "
        "coalesce(PSDI,'') FROM IDE WHERE \"Group\" = ? ORDER BY Code, rowid"_s,
        { group });
    for (const QString& line : lines) {
        const QStringList v = line.split(u'|');
        SubjectListRow r;
        r.code = v.value(0);
        for (size_t k = 0; k < r.results.size(); ++k)
            r.results[k] = v.value(int(k) + 1);
        rows << r;
    }
    return rows;
}

// A write lock taken by a connection of its own, at once or not at all.
QString WriteLockRefusal(const TestFolder& f)
{
    QString refusal;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other-program"_s);
        db.setDatabaseName(f.file(u"DBAshvel.mdb"_s));
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=0"_s);
        QSqlQuery q(db);
        if (!db.open())
            refusal = db.lastError().text();
        else if (!q.exec(u"BEGIN EXCLUSIVE"_s) || !q.exec(u"COMMIT"_s))
            refusal = q.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"other-program"_s);
    return refusal;
}

// Another program holding the file locked (an exclusive lock) for the life of the object.
class OtherProgramLock {
public:
    explicit OtherProgramLock(const TestFolder& f)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"locker"_s);
        db.setDatabaseName(f.file(u"DBAshvel.mdb"_s));
        m_locked = db.open() && QSqlQuery(db).exec(u"BEGIN EXCLUSIVE"_s);
    }
    ~OtherProgramLock()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(u"locker"_s);
            QSqlQuery(db).exec(u"ROLLBACK"_s);
            db.close();
        }
        QSqlDatabase::removeDatabase(u"locker"_s);
    }
    bool locked() const { return m_locked; }

private:
    bool m_locked = false;
};

PrintPreview* ShownPreview()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<PrintPreview*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

}

class TestSubjectListPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void printHoldsTheListOfTheClick();
};

void TestSubjectListPrint::initTestCase()
{
    InstallFontSubstitutions();
    QApplication::setLayoutDirection(Qt::RightToLeft);
}

void TestSubjectListPrint::printHoldsTheListOfTheClick()
{
    TestFolder f;
    Fill(f);
    ScriptedDialogs dialogs;
    dialogs.showPreviews = true;
    const QString group = u"B"_s;
    const QVector<SubjectListRow> atClick = GroupRows(f, group);
    QCOMPARE(atClick.size(), 200);
    QVERIFY(SubjectListPrint::preview(nullptr, &group, false));
    QPointer<PrintPreview> preview = ShownPreview();
    QVERIFY(preview);
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    QVERIFY(preview->pageCount() >= 6);
    // Pages 1 and 3 shown before the changes, the others not yet.
    QSignalSpy painted(preview.data(), &PrintPreview::pagePainted);
    preview->showPage(2);
    QTRY_VERIFY(!painted.isEmpty());
    preview->showPage(0);
    QCoreApplication::processEvents();

    // The open preview holds no read on the file: another program may write at once.
    QCOMPARE(WriteLockRefusal(f), QString());

    // While it is open: the 30th subject of the list deleted, the subject of the last
    // rowid deleted and a new one of group Z registered in its rowid, one subject scored.
    SubjectStore store;
    QString error;
    bool found = false;
    QVERIFY2(store.remove(atClick[29].code, &found, &error) && found, qPrintable(error));
    const QString lastRowid = f.query(u"DBAshvel.mdb"_s, u"SELECT max(rowid) FROM IDE"_s).value(0);
    QCOMPARE(f.query(u"DBAshvel.mdb"_s, u"SELECT \"Group\" FROM IDE WHERE rowid = ?"_s, { lastRowid }),
        QStringList { group });
    QVERIFY2(store.remove(atClick.last().code, &found, &error) && found, qPrintable(error));
    RecordView ide(DbFile::Main, Tables::IDE::name), answer(DbFile::Main, Tables::Answer::name);
    QVERIFY(ide.Refresh() && answer.Refresh());
    ide.AddNew();
    const QString newcomer = u"9999"_s;
    for (auto [field, value] : { std::pair { "Code", newcomer }, { "FName", u"تازه"_s }, { "LName", u"وارد"_s },
             { "Sen", u"40"_s }, { "Jens", u"مرد"_s }, { "Group", u"Z"_s } })
        ide.setValue(QLatin1String(field), value);
    QVERIFY2(Registration::Commit(&ide, &answer, newcomer, &error), qPrintable(error));
    QCOMPARE(
        f.query(u"DBAshvel.mdb"_s, u"SELECT Code FROM IDE WHERE rowid = ?"_s, { lastRowid }), QStringList { newcomer });
    const QString scored = atClick[100].code;
    f.exec(u"DBAshvel.mdb"_s, u"UPDATE Answer SET \"1\" = '4', \"4\" = '3', \"12\" = '2' WHERE Code = ?"_s, { scored });
    ScoringOutcome outcome;
    QVERIFY2(ScoreSubject(scored, &outcome, &error), qPrintable(error));
    QVERIFY(f.query(u"DBAshvel.mdb"_s, u"SELECT SOM FROM IDE WHERE Code = ?"_s, { scored })
        != QStringList { atClick[100].results[0] });

    // Saved now, every page is the list of the click, shown pages and the rest alike.
    QTemporaryDir dir;
    const QString saved = dir.filePath(u"saved.pdf"_s);
    dialogs.files << saved;
    QTest::mouseClick(child<QToolButton>(preview, "SavePdf"), Qt::LeftButton);
    QCOMPARE(dialogs.texts(u"message"_s), QStringList());
    ClinicDetails clinic;
    QVERIFY(ClinicStore::read(&clinic, &error));
    SubjectListInput expected = SubjectListReport::inputFrom(QVector<SubjectRecord>(), clinic, false);
    expected.rows = atClick;
    const QString reference = dir.filePath(u"reference.pdf"_s);
    const QPageLayout layout = preview->printer()->pageLayout();
    QVERIFY(Reports::printToPdf(*SubjectListReport::build(expected), reference, &error, &layout));
    const QStringList want = PdfPages(reference, &error, true);
    const QStringList got = PdfPages(saved, &error, true);
    QCOMPARE(got.size(), preview->pageCount());
    QCOMPARE(got.size(), want.size());
    for (int p = 0; p < want.size(); ++p)
        QVERIFY2(got[p] == want[p], qPrintable(u"page %1 differs:\n%2"_s.arg(p + 1).arg(got[p])));
    QVERIFY(got.join(QString()).contains(atClick[29].code));
    // With another program holding the file locked, the list is saved all the same,
    // over the file saved before.
    {
        OtherProgramLock lock(f);
        QVERIFY(lock.locked());
        QVERIFY(!WriteLockRefusal(f).isEmpty());
        dialogs.files << saved;
        QTest::mouseClick(child<QToolButton>(preview, "SavePdf"), Qt::LeftButton);
        QCOMPARE(dialogs.texts(u"message"_s), QStringList());
        QCOMPARE(PdfPages(saved, &error, true), want);
    }
    QVERIFY(!got.join(QString()).contains(newcomer));
    // So is the paper, through the printer dialog.
    const QString printed = dir.filePath(u"printed.pdf"_s);
    dialogs.printerChoice = [&](QPrinter* printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printed);
        return true;
    };
    QTest::mouseClick(child<QToolButton>(preview, "Print"), Qt::LeftButton);
    QCOMPARE(PdfPages(printed, &error, true), want);
    delete preview.data();
}

QTEST_MAIN(TestSubjectListPrint)
#include "tst_subjectlistprint.moc"
