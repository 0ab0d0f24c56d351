#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "ui/main/Frm1.h"
#include "ui/scoring/FrmkLID.h"
#include "ui/profiles/FrmNemudar1.h"
#include "core/IdentityLine.h"
#include "support/ScoringTestData.h"
#include "ui/main/Shell.h"
#include "support/ui/UiTestSupport.h"

using namespace Expected;

namespace {
const QString kMale = QStringLiteral(u"مرد");
const QString kFemale = QStringLiteral(u"زن");
// QCOMPARE on strings works by code point. These texts use the Arabic yeh (ي) and kaf (ك), while
// some others below have the Persian ک; the letters look alike but don't compare equal, so
// retyping a text on another keyboard layout makes its check fail.
const QString kStored = QStringLiteral(u"اطلاعات با موفقيت محاسبه و ذخيره شد");
const QString kNotFound = QStringLiteral(u"فردي با اين مشخصات وجود ندارد");
const QString kEmpty = QStringLiteral(u"شما بايد شماره آزمودني مورد نظر را وارد كنيد");

// Reads the box as it stands now, unsaved edits included. The name must be the object name of a
// QLineEdit inside w.
QString Box(FrmkLID& w, const char* name) { return w.findChild<QLineEdit*>(QString::fromLatin1(name))->text(); }

// Scoring as the user does it: the button, then the code typed into the box it asks with.
void ScoreCode(FrmkLID& w, ScriptedDialogs& dialogs, const QString& code)
{
    // Queued first: the click opens the input box and comes back only when scoring is over, so
    // callers can check results straight after.
    dialogs.inputs << code;
    QTest::mouseClick(child<QPushButton>(&w, "Command1"), Qt::LeftButton);
}

// Subject 15, a woman of 24 who answered "2" to every item, scored in an open window.
struct ScoredSubject {
    // Members are built in the order they are declared and destroyed in reverse. Registering
    // inside the folder's own constructor means the subject exists before the window is made, and
    // the window is gone before the dialogs and the folder it works with.
    struct Folder : TestFolder {
        Folder()
        {
            QStringList a = Filled("2");
            Register(*this, "15", kFemale, "24", &a);
        }
    } folder;
    ScriptedDialogs dialogs;
    FrmkLID w;
    ScoredSubject()
    {
        // qFatal and not QVERIFY: QVERIFY would only return from this constructor, and the test
        // would run on with a window that has no data.
        if (!w.load())
            qFatal("load failed");
        w.show();
        ScoreCode(w, dialogs, "15");
    }
};

// The pair road: the two codes, first and second.
void ScorePair(FrmkLID& w, ScriptedDialogs& dialogs, const QString& first, const QString& second)
{
    // Both codes are queued at once because one click asks for both. They are taken in this order,
    // so the first becomes subject 1 and the second subject 2.
    dialogs.inputs << first << second;
    QTest::mouseClick(child<QPushButton>(&w, "Cmdzooj"), Qt::LeftButton);
}
}

// Qt Test runs each private slot as a test, except those ending in _data, which supply the rows
// for the slot of the same name. A new case therefore only needs a slot here and a body below.
class TestFrmkLID : public QObject {
    Q_OBJECT
private slots:
    void opensWithButtonRowOnly();
    void scoresTypedCode();
    void emptyAndUnknownCodes();
    void correctionRefusesAnAgeRegistrationRefuses_data();
    void correctionRefusesAnAgeRegistrationRefuses();
    void failedStoreIsReported();
    void failedCorrectionSaveIsReported();
    void psdiStoredWhole();
    void singleAndPairAgreeOnOddTexts();
    void pairScoring();
    void identityLine_data();
    void identityLine();
    void openedFromMainWindowAndEscapeReturns();
};

void TestFrmkLID::opensWithButtonRowOnly()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    FrmkLID w;
    QVERIFY(w.load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral(u"کليد گذاري"));
    QCOMPARE(w.layoutDirection(), Qt::RightToLeft);
    // The design's place where the screen has room, else just inside its right edge
    // (the offscreen screen is 800 pixels wide, the window 664 and its frame).
    const QRect room = w.screen()->availableGeometry();
    // QRect::right() is left plus width minus 1, hence the + 1. On an 800 pixel screen starting at
    // 0, a 664 pixel window could begin at 800 - 664 = 136 at most, less the frame's width; that
    // is below 156, so the second value wins.
    QCOMPARE(w.pos(), QPoint(qMin(156, room.right() + 1 - w.frameGeometry().width()), 51));
    QVERIFY(room.contains(w.frameGeometry()));
    QVERIFY(child<QGroupBox>(&w, "Frame1")->isVisible());
    QVERIFY(!child<QGroupBox>(&w, "Frame3")->isVisible() && !child<QGroupBox>(&w, "Frame5")->isVisible()
        && !child<QFrame>(&w, "Frame2")->isVisible());
    QVERIFY(!child<QPushButton>(&w, "prof")->isVisible() && !child<QPushButton>(&w, "Command6")->isVisible());
    // Right to left: the scoring button is the rightmost one.
    QVERIFY(child<QPushButton>(&w, "Command1")->x() > child<QPushButton>(&w, "prof2")->x()
        && child<QPushButton>(&w, "prof2")->x() > child<QPushButton>(&w, "Cmdzooj")->x()
        && child<QPushButton>(&w, "Command4")->x() < child<QPushButton>(&w, "Command2")->x());
    // The help panel opens over the form with Command2 and is closed again by Command7; both
    // directions are checked.
    QTest::mouseClick(child<QPushButton>(&w, "Command2"), Qt::LeftButton);
    QVERIFY(child<QFrame>(&w, "Frame2")->isVisible());
    QVERIFY(child<QPlainTextEdit>(&w, "Text21")
                ->toPlainText()
                .startsWith(QStringLiteral(u"در اين قسمت از نرم افزار ابتدا روي انتخاب آزمودني \n")));
    saveScreenshot(&w, "FrmkLID-help");
    QTest::mouseClick(w.findChild<QPushButton*>("Command7"), Qt::LeftButton);
    QVERIFY(!child<QFrame>(&w, "Frame2")->isVisible());
    // Before any scoring the profile buttons do nothing.
    int opened = 0;
    connect(&w, &FrmkLID::rawProfileRequested, this, [&] { ++opened; });
    connect(&w, &FrmkLID::normProfileRequested, this, [&] { ++opened; });
    QTest::mouseClick(child<QPushButton>(&w, "prof2"), Qt::LeftButton);
    // prof is still hidden at this point, as checked above, so its handler is called directly
    // instead of being clicked.
    w.prof_Click();
    QCOMPARE(opened, 0);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestFrmkLID::scoresTypedCode()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    QStringList a = Filled("2");
    // Indexes count from 0 and items from 1: clearing 2 and 16 leaves items 3 and 17 unanswered,
    // the two numbers the message must list.
    a[2].clear();
    a[16].clear();
    Register(folder, "15", kFemale, "24", &a, QStringLiteral(u"مريم"), QStringLiteral(u"احمدي"));
    // Plants a recognisable value in the women's norm table. The answers give a mean of 2, and the
    // 58 expected below in TIDE and TxtT_9 shows that this mean is looked up in the 1.99 row.
    folder.exec("ThemeB.skn", "UPDATE BFemales SET SOM = '58' WHERE RAW = '1.99'");
    FrmkLID w;
    QVERIFY(w.load());
    w.show();
    ScoreCode(w, dialogs, "15");

    // The order counts too: the input box, then the list of unanswered items, then the notice that
    // all was stored. The unanswered items are reported but don't stop the scoring.
    QCOMPARE(dialogs.shown.size(), 3);
    QCOMPARE(dialogs.shown[0].kind, QStringLiteral("input"));
    QCOMPARE(dialogs.shown[0].text, QStringLiteral(" Enter Number "));
    QCOMPARE(dialogs.shown[0].title, QStringLiteral(u" کد آزمودني را وارد کنيد"));
    QCOMPARE(dialogs.shown[1].kind, QStringLiteral("message"));
    QCOMPARE(dialogs.shown[1].title, QStringLiteral(u"پيام"));
    // Each item is written as a blank, its number and two blanks, so two neighbours stand three
    // blanks apart.
    QCOMPARE(dialogs.shown[1].text, QStringLiteral(u"شما به سوالات زير پاسخ نداده ايد \r\n\r\n 3   17  "));
    QCOMPARE(dialogs.shown[2].kind, QStringLiteral("notice"));
    QCOMPARE(dialogs.shown[2].text, kStored);

    // The database file holds the results; the boxes show them.
    const Stored e = For(a);
    QCOMPARE(folder.query("DBAshvel.mdb", kIdeSql, { "15" }), QStringList { e.ide });
    QCOMPARE(folder.query("ThemeB.skn", kRideSql, { "15" }), QStringList { e.ride });
    QCOMPARE(folder.query("ThemeB.skn", kSumSql, { "15" }), QStringList { e.sumide });
    // query() joins the columns of a row with "|". Here 58 is the planted norm value and 2 the
    // number of items left blank.
    QCOMPARE(
        folder.query("ThemeB.skn", "SELECT SOM, Bedoon FROM TIDE WHERE Code = ?", { "15" }), QStringList { "58|2" });
    QVERIFY(child<QGroupBox>(&w, "Frame3")->isVisible() && child<QGroupBox>(&w, "Frame5")->isVisible());
    QCOMPARE(Box(w, "Text5"), QStringLiteral("15"));
    QCOMPARE(Box(w, "Text15"), QStringLiteral("15"));
    QCOMPARE(Box(w, "Text3_3"), QStringLiteral(u"مريم"));
    QCOMPARE(child<QComboBox>(&w, "Combo2")->currentText(), kFemale);
    // A whole mean keeps its point, "2.", while the plain counts below have none.
    QCOMPARE(Box(w, "SOM"), QStringLiteral("2."));
    // A blank item adds nothing to the sum but still counts in the divisor: nine answers of 2 over
    // ten items give 18 / 10 = 1.8.
    QCOMPARE(Box(w, "ANX1"), QStringLiteral("1.8"));
    QCOMPARE(Box(w, "Txtoth"), QStringLiteral("2."));
    QCOMPARE(Box(w, "TextPST"), QStringLiteral("90"));
    QCOMPARE(Box(w, "TxtR_0"), QStringLiteral("2"));
    QCOMPARE(Box(w, "TxtT_9"), QStringLiteral("58"));
    // The sum behind the SOM mean: twelve items answered 2 make 24, and 24 / 12 gives the 2.
    // above.
    QCOMPARE(Box(w, "TxtS_9"), QStringLiteral("24"));
    QCOMPARE(Box(w, "TxtR_5"), QStringLiteral("90"));
    // The first half holds when OC is read-only, since !x == false means x is true. The second
    // half wants SOM to be editable.
    QVERIFY(!child<QLineEdit>(&w, "OC")->isReadOnly() == false && !child<QLineEdit>(&w, "SOM")->isReadOnly());
    saveScreenshot(&w, "FrmkLID");

    // The raw profile button builds the identity line from the boxes, unsaved edits included.
    child<QLineEdit>(&w, "Text6")->setText("31");
    QString line;
    ProfileInput handed;
    // Txtid1 is read while the signal is being delivered, which proves that the window fills the
    // box before it emits and that both carry the same line.
    auto got = connect(&w, &FrmkLID::rawProfileRequested, this, [&](const ProfileInput& p) {
        line = Box(w, "Txtid1");
        handed = p;
    });
    QTest::mouseClick(child<QPushButton>(&w, "prof2"), Qt::LeftButton);
    disconnect(got);
    QCOMPARE(handed.identityLine, line);
    QCOMPARE(handed.age, QStringLiteral("31"));
    QCOMPARE(handed.sex, kFemale);
    QCOMPARE(handed.code, QStringLiteral("15"));
    // The chart's order: the nine means, then GSI, PSDI and PST.
    const char* boxes[12]
        = { "SOM", "OC", "txtINT", "DEP", "ANX1", "HOS1", "PHOB1", "PAR1", "PYS", "TextGSI", "TextPSDI", "TextPST" };
    // handed.raw is filled by position, so a swapped pair of scales would show up here as a
    // mismatch and not pass unnoticed.
    for (int i = 0; i < 12; ++i)
        QCOMPARE(handed.raw[size_t(i)], Box(w, boxes[i]));
    QCOMPARE(line,
        QStringLiteral(u"كد آزمودني: 15  -  نام و نام خانوادگي: مريم احمدي  -  سن: 31  -  جنس: زن  -  "
                       u"وضعيت تاهل: M  -  ميزان تحصيلات: E"));

    // The demographics save stores the edited age; scoring again uses it and adds no rows.
    QTest::mouseClick(child<QPushButton>(&w, "Cmdsave"), Qt::LeftButton);
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT Sen FROM IDE WHERE Code = '15'"), QStringList { "31" });
    dialogs.clear();
    ScoreCode(w, dialogs, "15");
    QCOMPARE(dialogs.lastText(), kStored);
    // Still one row after two scorings: the second run replaces the subject's results instead of
    // adding to them.
    QCOMPARE(folder.query("ThemeB.skn", "SELECT count(*) FROM TIDE"), QStringList { "1" });
}

void TestFrmkLID::correctionRefusesAnAgeRegistrationRefuses_data()
{
    QTest::addColumn<QString>("age");
    QTest::addColumn<QStringList>("told"); // nothing when saved
    QTest::addColumn<QString>("stored"); // the age in the file after
    const QStringList notNumber { QStringLiteral(u"شما بايد عدد وارد كنيد") };
    QTest::newRow("letters") << "ab" << notNumber << "24";
    QTest::newRow("digits and a letter") << "3a" << notNumber << "24";
    QTest::newRow("blank") << " 3" << notNumber << "24";
    QTest::newRow("persian digits") << QStringLiteral(u"۳۰") << notNumber << "24";
    QTest::newRow("empty") << "" << QStringList { QStringLiteral(u"سن آزمودني را وارد کنيد") } << "24";
    QTest::newRow("digits") << "101" << QStringList() << "101";
}

void TestFrmkLID::correctionRefusesAnAgeRegistrationRefuses()
{
    QFETCH(QString, age);
    QFETCH(QStringList, told);
    QFETCH(QString, stored);
    ScoredSubject s;
    FrmkLID& w = s.w;
    w.findChild<QLineEdit*>("Text6")->setText(age); // pasted or typed: the box takes any text
    s.dialogs.clear();
    QTest::mouseClick(w.findChild<QPushButton*>("Cmdsave"), Qt::LeftButton);
    QCOMPARE(s.dialogs.shown.size(), told.size());
    QCOMPARE(s.dialogs.texts(), told);
    QCOMPARE(s.folder.query("DBAshvel.mdb", "SELECT Sen FROM IDE WHERE Code = '15'").value(0), stored);
}

void TestFrmkLID::emptyAndUnknownCodes()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    Register(folder, "1", kMale, "30", nullptr);
    FrmkLID w;
    QVERIFY(w.load());
    w.show();
    ScoreCode(w, dialogs, "1");
    // No Answer row: one is made and every item is listed.
    QVERIFY(dialogs.texts("message").first().endsWith(" 89   90  "));
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT count(*) FROM Answer WHERE Code = '1'"), QStringList { "1" });
    QCOMPARE(Box(w, "Text5"), QStringLiteral("1"));

    // With no code queued the input box is answered as if cancelled. That brings the notice about
    // a missing code but leaves the last result on screen.
    dialogs.clear();
    QTest::mouseClick(child<QPushButton>(&w, "Command1"), Qt::LeftButton); // Cancel
    QCOMPARE(dialogs.lastText("notice"), kEmpty);
    QVERIFY(child<QGroupBox>(&w, "Frame3")->isVisible());
    QCOMPARE(Box(w, "Text5"), QStringLiteral("1"));

    // The code is matched as typed, without trimming: " 1" is not "1". Unlike Cancel, an unknown
    // code hides the result frames and empties the boxes.
    ScoreCode(w, dialogs, " 1");
    QCOMPARE(dialogs.lastText("notice"), kNotFound);
    QVERIFY(!child<QGroupBox>(&w, "Frame3")->isVisible() && !child<QGroupBox>(&w, "Frame5")->isVisible());
    QCOMPARE(Box(w, "Text5"), QString());
}

void TestFrmkLID::failedStoreIsReported()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    QStringList a = Filled("1");
    Register(folder, "2", kMale, "30", &a);
    // The trigger makes SQLite refuse the insert into RIDE, so the store fails partway through its
    // work on two database files.
    folder.exec("ThemeB.skn", "CREATE TRIGGER block BEFORE INSERT ON RIDE BEGIN SELECT RAISE(ABORT, 'blocked'); END");
    FrmkLID w;
    QVERIFY(w.load());
    ScoreCode(w, dialogs, "2");
    QVERIFY(!dialogs.texts().contains(kStored));
    QCOMPARE(dialogs.shown.last().kind, QStringLiteral("message"));
    QVERIFY(dialogs.shown.last().text.contains("blocked"));
    QCOMPARE(Box(w, "Text5"), QString());
    // "|" is two empty columns: no score was left in IDE, though the insert that failed belongs to
    // the other file. Together with the empty TIDE this means a failed store leaves neither file
    // half written.
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT SOM, PST FROM IDE WHERE Code = '2'"), QStringList { "|" });
    QCOMPARE(folder.query("ThemeB.skn", "SELECT count(*) FROM TIDE"), QStringList { "0" });
}

void TestFrmkLID::failedCorrectionSaveIsReported()
{
    ScoredSubject s;
    FrmkLID& w = s.w;
    // Made only after ScoredSubject has done its scoring, so the trigger meets nothing but the
    // demographics save.
    s.folder.exec(
        "DBAshvel.mdb", "CREATE TRIGGER refuse BEFORE UPDATE ON IDE BEGIN SELECT RAISE(ABORT, 'refused'); END");
    child<QLineEdit>(&w, "Text6")->setText("31");
    s.dialogs.clear();
    QTest::mouseClick(child<QPushButton>(&w, "Cmdsave"), Qt::LeftButton);
    QCOMPARE(s.dialogs.texts("message").size(), 1);
    QVERIFY(s.dialogs.texts("message").first().startsWith(QStringLiteral(u"تغييرات ذخيره نشد.")));
    QCOMPARE(s.folder.query("DBAshvel.mdb", "SELECT Sen FROM IDE WHERE Code = '15'"), QStringList { "24" });
}

void TestFrmkLID::psdiStoredWhole()
{
    // Legacy texts above 4 are scored by their value: PSDI 1050 / 90 = 11.66..., five
    // characters after the two-decimal cut, shown and stored whole.
    TestFolder folder;
    ScriptedDialogs dialogs;
    QStringList a = Filled("12");
    // 30 answers of 11 and 60 of 12 give 330 + 720 = 1050. Rounding would give 11.67, so 11.66
    // also shows that the decimals are cut.
    for (int i = 0; i < 30; ++i)
        a[i] = "11";
    Register(folder, "16", kMale, "30", &a);
    FrmkLID w;
    QVERIFY(w.load());
    w.show();
    ScoreCode(w, dialogs, "16");
    QCOMPARE(Box(w, "TextPSDI"), QStringLiteral("11.66"));
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT PSDI FROM IDE WHERE Code = '16'"), QStringList { "11.66" });
}

void TestFrmkLID::singleAndPairAgreeOnOddTexts()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    // Blanks, signs, decimals, an exponent, a letter and an empty text. Ninety items over ten
    // texts use each one nine times. No fixed score is expected, only that both roads read the
    // texts alike.
    const QStringList odd = { " 3", "2.5", "x", "", "3 ", "0.5", "4", "1e0", "-1", "0" };
    QStringList a;
    for (int i = 0; i < 90; ++i)
        a << odd[i % odd.size()];
    Register(folder, "40", kMale, "30", &a);
    Register(folder, "41", kMale, "30", &a);
    FrmkLID w;
    QVERIFY(w.load());
    w.show();
    ScoreCode(w, dialogs, "40");
    const QStringList single = folder.query("DBAshvel.mdb", kIdeSql, { "40" });
    // 41 is scored for the first time here and 40 for the second. So both places of the pair are
    // compared with the single road, and scoring 40 again must not change its results.
    ScorePair(w, dialogs, "41", "40");
    QCOMPARE(folder.query("DBAshvel.mdb", kIdeSql, { "41" }), single);
    QCOMPARE(folder.query("DBAshvel.mdb", kIdeSql, { "40" }), single);
}

void TestFrmkLID::pairScoring()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    const QStringList a = Filled("0");
    const QStringList b = Filled("3");
    Register(folder, "30", kMale, "40", &a, "P", "Q");
    Register(folder, "31", kFemale, "19", &b, "R", "S");
    QList<int> scored;
    PairProfileInput handed;
    int shown = 0;
    FrmkLID w;
    QVERIFY(w.load());
    connect(&w, &FrmkLID::pairSubjectScored, this, [&](int n, const PairSubject&) { scored << n; });
    connect(&w, &FrmkLID::pairProfileRequested, this, [&](const PairProfileInput& p) {
        handed = p;
        ++shown;
    });
    ScorePair(w, dialogs, "30", "31");

    QCOMPARE(dialogs.shown[0].title, QStringLiteral(u" کد آزمودني اولرا وارد کنيد"));
    QCOMPARE(dialogs.texts("notice"),
        QStringList { QStringLiteral(u"آزمودني به تمام سوالات پاسخ هيچ داده است، نتيجه معتبر نيست") });
    // The last dialog is the request for the second code, so the notice about the all-zero answers
    // came before it: the first subject is scored before the second is asked for. It also shows
    // that this road ends without the "stored" notice.
    QCOMPARE(dialogs.shown.last().title, QStringLiteral(u" کد آزمودني دومرا وارد کنيد"));
    QCOMPARE(scored, (QList<int> { 1, 2 }));
    QCOMPARE(shown, 1);
    QCOMPARE(child<QLabel>(&w, "Lblaz1")->text(), QStringLiteral("30"));
    QCOMPARE(child<QLabel>(&w, "Lblaz2")->text(), QStringLiteral("31"));
    // Text5 belongs to the single road and stays empty here, while Text15 is filled with the
    // second code, as checked further down.
    QCOMPARE(Box(w, "Text5"), QString());
    QVERIFY(handed.first.identityLine.startsWith(QStringLiteral(u"كد آزمودني اول: 30  -  نام و نام خانوادگي: P Q")));
    QVERIFY(handed.second.identityLine.startsWith(QStringLiteral(u"كد آزمودني دوم: 31  -  ")));
    // Both subjects pass through the same Txtid1 box, so it ends up holding the second line; the
    // first survives only in the data handed over.
    QCOMPARE(child<QLineEdit>(&w, "Txtid1")->text(), handed.second.identityLine);
    QCOMPARE(handed.first.raw.pst, QStringLiteral("0"));
    QCOMPARE(folder.query("DBAshvel.mdb", kIdeSql, { "30" }), QStringList { For(a).ide });
    QCOMPARE(folder.query("DBAshvel.mdb", kIdeSql, { "31" }), QStringList { For(b).ide });
    // No norm values, percentages or sums on this road.
    QCOMPARE(folder.query("ThemeB.skn", kRideSql, { "31" }), QStringList { "||||||||" });
    QCOMPARE(Box(w, "Text15"), QStringLiteral("31"));

    // A second code that is not registered: the first subject is stored, nothing shown.
    dialogs.clear();
    shown = 0;
    ScorePair(w, dialogs, "31", "99");
    QCOMPARE(shown, 0);
    QCOMPARE(dialogs.lastText("notice"), kNotFound);
    QCOMPARE(child<QLabel>(&w, "Lblaz1")->text(), QStringLiteral("31"));
    // Left over from the run before, where 31 was the second subject. The unknown 99 doesn't
    // replace it; only the first label has moved on, from 30 to 31.
    QCOMPARE(child<QLabel>(&w, "Lblaz2")->text(), QStringLiteral("31"));
    QVERIFY(!child<QGroupBox>(&w, "Frame3")->isVisible());
}

void TestFrmkLID::identityLine_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("education");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("line");
    QTest::newRow("single") << "A"
                            << "E" << IdentityCodeLabel()
                            << QStringLiteral(u"كد آزمودني: 7  -  نام و نام خانوادگي: A B  -  سن: 30  -  جنس: مرد  -  "
                                              u"وضعيت تاهل: M  -  ميزان تحصيلات: E");
    // Empty parts keep their label and separators: a missing first name leaves two blanks before
    // B, and a missing education ends the line with a blank after the colon.
    QTest::newRow("empty first name and education")
        << ""
        << "" << PairIdentityCodeLabel(2)
        << QStringLiteral(u"كد آزمودني دوم: 7  -  نام و نام خانوادگي:  B  -  سن: 30  -  جنس: مرد  -  وضعيت تاهل: M  -  "
                          u"ميزان تحصيلات: ");
}

void TestFrmkLID::identityLine()
{
    QFETCH(QString, first);
    QFETCH(QString, education);
    QFETCH(QString, label);
    QFETCH(QString, line);
    // The fields go in by position: code, first name, last name, age, sex, marital status,
    // education. The label only replaces the opening words.
    QCOMPARE(IdentityLine({ "7", first, "B", "30", kMale, "M", education }, label), line);
}

void TestFrmkLID::openedFromMainWindowAndEscapeReturns()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    Register(folder, "1", kMale, "30", nullptr);
    Shell shell;
    Frm1* main = shell.showMain();
    QVERIFY(main);
    QTest::mouseClick(main->findChild<QPushButton*>("Command3"), Qt::LeftButton);
    // QPointer turns null when the window is deleted, which is how the test sees below that Escape
    // destroys the window and doesn't just hide it.
    QPointer<FrmkLID> w;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<FrmkLID*>(top); s && s->isVisible())
            w = s;
    QVERIFY(w);
    QVERIFY(!main->isVisible());
    // The raw-score profile opens for the scored subject; closing it brings the scoring window back.
    ScoreCode(*w, dialogs, "1");
    dialogs.clear();
    QTest::mouseClick(child<QPushButton>(w, "prof2"), Qt::LeftButton);
    QPointer<FrmNemudar1> raw;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<FrmNemudar1*>(top); r && r->isVisible())
            raw = r;
    QVERIFY(raw);
    QCOMPARE(raw->input().code, QStringLiteral("1"));
    QVERIFY(dialogs.shown.isEmpty());
    QTest::keyClick(raw, Qt::Key_Escape);
    // QTRY_VERIFY keeps the event loop running while it waits, which a deletion put off until
    // after the key press needs.
    QTRY_VERIFY(raw.isNull());
    QVERIFY(w->isVisible());
    // "پرينت کلي" opens the list of every subject in the preview.
    QTest::mouseClick(child<QPushButton>(w, "Command3"), Qt::LeftButton);
    QCOMPARE(dialogs.previews.size(), 1);
    QVERIFY(dialogs.texts("notice").isEmpty());
    QTest::keyClick(w, Qt::Key_Escape);
    QTRY_VERIFY(w.isNull());
    QVERIFY(main->isVisible());
    // The main window was only hidden in the meantime: the shell must still hold the same object,
    // not a new one.
    QCOMPARE(shell.mainWindow(), main);
    main->findChild<QLineEdit*>("Text3")->setText("1");
    main->close();
}

// Supplies main() with the QApplication that widgets need. The moc file has to be included after
// it because a Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestFrmkLID)
#include "tst_frmklid.moc"
