#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/Settings.h"
#include "data/RecordView.h"
#include "services/ScoringRun.h"
#include "services/TemplateImport.h"
#include "support/HandMadeWorkbook.h"
#include "support/UndecodableEntry.h"
#include "support/ui/UiTestSupport.h"
#include "ui/common/Notices.h"

using namespace Qt::StringLiterals;

namespace {
// The Persian yeh and its final form: the program's own texts use the Arabic one.
bool HasPersianYeh(const QString& s) { return s.contains(QChar(0x06CC)); }

// What the import tells of a file, one file for each way it can fail.
QString ImportMessage(const QString& path)
{
    return ReadTemplateAnswers(path, QString::fromUtf8(Settings::TemplateSheetName)).message;
}
QString Fixture(const char* name) { return QStringLiteral(ASHVEL_FIXTURES_DIR "/xlsx/") + QLatin1String(name); }
QString Written(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? path : QString();
}
QString HandMadeWorkbook(const QString& path, const QByteArray& sheetData)
{
    return HandMade::WriteZip(path, HandMade::WorkbookEntries(sheetData)) ? path : QString();
}
QString Undecodable(const QString& path, const QString& from, const QByteArray& entry)
{
    QFile f(from);
    return f.open(QIODevice::ReadOnly) ? Written(path, WithUndecodableEntry(f.readAll(), entry)) : QString();
}
}

class TestNotices : public QObject {
    Q_OBJECT
private slots:
    void ownTextsUseArabicYeh_data();
    void ownTextsUseArabicYeh();
    void normNoticeNamesTheTable();
    void failureHasOneTitleAndLayout_data();
    void failureHasOneTitleAndLayout();
    void unreadableViewNamesFileAndTable();
};

void TestNotices::ownTextsUseArabicYeh_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("not in this version") << Notices::notInThisVersionText();
    QTest::newRow("answer row missing") << Notices::answerRowMissing("7");
    QTest::newRow("import not saved") << Notices::importNotSavedQuestion();
    QTest::newRow("registration") << Notices::registrationNotSaved();
    QTest::newRow("changes") << Notices::changesNotSaved();
    QTest::newRow("clinic") << Notices::clinicNotSaved();
    QTest::newRow("logo flag") << Notices::logoFlagNotSaved();
    QTest::newRow("logo") << Notices::logoNotSaved();
    QTest::newRow("not a picture") << Notices::notAPicture();
    QTest::newRow("skin") << Notices::skinNumberNotSaved();
    QTest::newRow("item") << Notices::itemTextNotSaved();
    QTest::newRow("no item") << Notices::noItemWithThisNumber();
    QTest::newRow("title") << Notices::title();
    QTest::newRow("results not stored") << Notices::resultsNotStored();
    QTest::newRow("no norm group") << Notices::normValuesEmpty(NormStatus::NoGroup, std::nullopt);
    QTest::newRow("norm table unreadable") << Notices::normValuesEmpty(NormStatus::Unreadable, NormTable::BFemales);

    // The workbook's and the import's messages, shown as they come.
    static QTemporaryDir dir;
    QFile whole(Fixture("filled-numbers.xlsx"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QByteArray manyRows;
    for (int r = 10; r < 10 + 10000; ++r)
        manyRows += "<row r=\"" + QByteArray::number(r) + "\"/>";
    QTest::newRow("workbook missing") << ImportMessage(dir.filePath("nothing.xlsx"));
    QTest::newRow("workbook cut short") << ImportMessage(
        Written(dir.filePath("cut.xlsx"), bytes.left(bytes.size() - 300)));
    QTest::newRow("workbook not a zip") << ImportMessage(Written(dir.filePath("answers.xlsx"), "1,2,3\n"));
    QTest::newRow("workbook too large") << ImportMessage(
        HandMadeWorkbook(dir.filePath("huge.xlsx"), HandMade::MarkerRow() + manyRows));
    QTest::newRow("workbook encrypted") << ImportMessage(
        Undecodable(dir.filePath("locked.xlsx"), Fixture("filled-numbers.xlsx"), "xl/workbook.xml"));
    QTest::newRow("workbook without the sheet") << ImportMessage(Fixture("no-sheet.xlsx"));
    QTest::newRow("import, marker an error value") << ImportMessage(
        HandMadeWorkbook(dir.filePath("marker.xlsx"), "<row r=\"3\"><c r=\"Z3\" t=\"e\"><v>#N/A</v></c></row>"));
    QTest::newRow("import, no marker") << ImportMessage(Fixture("no-marker.xlsx"));
    QTest::newRow("import, answer an error value") << ImportMessage(Fixture("error-cell.xlsx"));
    QTest::newRow("import, answers refused") << ImportMessage(Fixture("bad-values.xlsx"));
}

void TestNotices::ownTextsUseArabicYeh()
{
    QFETCH(QString, text);
    QVERIFY(!text.isEmpty());
    QVERIFY2(!HasPersianYeh(text), qPrintable(text));
}

void TestNotices::normNoticeNamesTheTable()
{
    const QString t = Notices::normValuesEmpty(NormStatus::Unreadable, NormTable::BFemales);
    QVERIFY(t.contains(u"«\u2066BFemales\u2069»"_s) && t.contains(u"«\u2066ThemeB.skn\u2069»"_s));
    QCOMPARE(Notices::normValuesEmpty(NormStatus::LookedUp, NormTable::EMales), QString());
    QCOMPARE(Notices::normValuesEmpty(NormStatus::Skipped, std::nullopt), QString());
}

void TestNotices::failureHasOneTitleAndLayout_data()
{
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("shownText");
    // The detail set apart, line by line, so an English one reads as written.
    QTest::newRow("with detail") << "disk full" << (Notices::clinicNotSaved() + u"\n\n\u2068disk full\u2069"_s);
    QTest::newRow("two lines") << "/tmp/a.docx:\r\nPermission denied"
                               << (Notices::clinicNotSaved()
                                      + u"\n\n\u2068/tmp/a.docx:\u2069\n\u2068Permission denied\u2069"_s);
    QTest::newRow("without detail") << "" << Notices::clinicNotSaved();
}

void TestNotices::failureHasOneTitleAndLayout()
{
    QFETCH(QString, detail);
    QFETCH(QString, shownText);
    ScriptedDialogs dialogs;
    Notices::failure(nullptr, Notices::clinicNotSaved(), detail);
    Notices::warning(nullptr, u"هشدار"_s);
    dialogs.buttons.enqueue(QMessageBox::No);
    QVERIFY(!Notices::confirm(nullptr, u"بسته شود؟"_s));
    QCOMPARE(dialogs.shown.size(), 3);
    for (const auto& s : dialogs.shown)
        QCOMPARE(s.title, Notices::title());
    QCOMPARE(dialogs.shown[0].text, shownText);
}

void TestNotices::unreadableViewNamesFileAndTable()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    folder.exec("ThemeB.skn", "DROP TABLE RIDE");
    RecordView ok(DbFile::Main, "IDE"), broken(DbFile::ThemeB, "RIDE");
    QVERIFY(!Notices::openViews(nullptr, { &ok, &broken }));
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY(dialogs.shown[0].text.contains(u"«\u2066ThemeB.skn\u2069»"_s));
    QVERIFY(dialogs.shown[0].text.contains(u"RIDE"_s));
    QVERIFY(!HasPersianYeh(dialogs.shown[0].text));
}

QTEST_MAIN(TestNotices)
#include "tst_notices.moc"
