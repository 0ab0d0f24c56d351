#include <QFontMetrics>
#include <QPushButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "core/IdentityLine.h"
#include "core/Interpretation.h"
#include "core/NumberText.h"
#include "core/ProfileInput.h"
#include "core/Twips.h"
#include "data/SubjectStore.h"
#include "support/ScoringTestData.h"
#include "support/ui/UiTestSupport.h"
#include "ui/common/Notices.h"
#include "ui/profiles/FramTaf.h"
#include "ui/profiles/FrmNemudar.h"
#include "ui/profiles/FrmNemudar1.h"
#include "ui/profiles/FrmNemudarzooj.h"
#include "ui/main/Frm1.h"
#include "ui/main/Shell.h"
#include "ui/scoring/FrmkLID.h"

using namespace Qt::StringLiterals;
using namespace Expected;

namespace {
// The caption fits whole, measured in bold as the Word button's font is given.
bool CaptionFits(const QPushButton* b)
{
    // Bold letters are wider, so measuring in the plain font could pass a caption that is cut off
    // on screen. Four pixels of the contents width must stay free.
    QFont bold = b->font();
    bold.setBold(true);
    return b && QFontMetrics(bold).horizontalAdvance(b->text()) <= b->contentsRect().width() - 4;
}

const QString kMale = u"مرد"_s;
const QString kFemale = u"زن"_s;
const QString kSaved = u"ذخيره شد"_s;

// Answers with every value 0..4 and two items left blank.
QStringList mixedAnswers()
{
    // The values repeat 2, 4, 1, 3, 0. Indexes 2 and 40 are items 3 and 41, which held 1 and 2
    // before being blanked.
    QStringList a;
    for (int i = 1; i <= 90; ++i)
        a << QString::number((i * 7) % 5);
    a[2].clear();
    a[40].clear();
    return a;
}

// Registers and scores a subject through the scoring window, as a clinician would.
void scoreSubject(TestFolder& folder, ScriptedDialogs& dialogs, const QString& code, const QString& sex,
    const QString& age, const QStringList& answers)
{
    // The window lives only inside this helper, so what a test sees later comes from the files.
    // The notice is compared to make sure the results were stored before the test goes on.
    Register(folder, code, sex, age, &answers, u"مريم"_s, u"احمدي"_s);
    FrmkLID w;
    QVERIFY(w.load());
    dialogs.inputs << code;
    QTest::mouseClick(child<QPushButton>(&w, "Command1"), Qt::LeftButton);
    QCOMPARE(dialogs.lastText(u"notice"_s), u"اطلاعات با موفقيت محاسبه و ذخيره شد"_s);
}

PairSubject pairSubject(const QString& code)
{
    const ProfileInput in = storedProfileInput(code);
    PairSubject s;
    s.code = code;
    s.identity = in.identity;
    s.identityLine = in.identityLine;
    return s;
}

template <typename T> T* child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    // The name is logged before the null pointer goes back, so a crash in the caller can be traced
    // to the child that was not found.
    if (!c)
        qWarning("no child %s", qPrintable(name));
    return c;
}

QString text(QWidget* w, const QString& name) { return child<QLabel>(w, name)->text(); }

// Waits for real activation and then lets posted events run, so that work a window starts on
// activation is done before its labels are read.
void showAndActivate(QWidget* w)
{
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCoreApplication::processEvents();
}

QString stored(TestFolder& folder, const QString& field, const QString& code)
{
    const QStringList rows
        = folder.query(u"ThemeB.skn"_s, u"SELECT %1 FROM TIDE WHERE Code = ?"_s.arg(field), { code });
    return rows.isEmpty() ? u"<no row>"_s : rows.first();
}

// One of the three profile windows on subject 70, as the scoring window opens it.
using MakeWindow = std::unique_ptr<ProfileWindow> (*)();
std::unique_ptr<ProfileWindow> RawWindow() { return std::make_unique<FrmNemudar1>(storedProfileInput(u"70"_s)); }
std::unique_ptr<ProfileWindow> NormWindow() { return std::make_unique<FrmNemudar>(storedProfileInput(u"70"_s)); }
std::unique_ptr<ProfileWindow> PairWindow()
{
    return std::make_unique<FrmNemudarzooj>(PairProfileInput { pairSubject(u"70"_s), pairSubject(u"70"_s) });
}
}
Q_DECLARE_METATYPE(MakeWindow)

class TestProfileWindows : public QObject {
    Q_OBJECT
private slots:
    void rawWindowShowsTheHandedOverSubject();
    void rawWindowReactivatedDividesPstOnce();
    void interpretationSavedAndShownAgain_data();
    void interpretationSavedAndShownAgain();
    void tabLeavesTheInterpretation_data();
    void tabLeavesTheInterpretation();
    void failedSaveIsReported();
    void missingRowsGiveOneNotice();
    void normWindowWithoutNormValues();
    void normWindowWithNormValues();
    void normWindowDrawsLowTScoresBelowThePanel();
    void pairWindowShowsBothSubjects();
    void captureShowsThePreparedLookAndRestores_data();
    void captureShowsThePreparedLookAndRestores();
    void failedCaptureGivesMessageAndNoImage();
    void escapeCloses();
    void openedFromTheScoringWindow();
    void closingTheRawProfileBringsBackTheScoringWindow_data();
    void closingTheRawProfileBringsBackTheScoringWindow();
};

void TestProfileWindows::rawWindowShowsTheHandedOverSubject()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    const QStringList a = mixedAnswers();
    scoreSubject(folder, dialogs, u"15"_s, kFemale, u"24"_s, a);
    dialogs.clear();

    FrmNemudar1 w(storedProfileInput(u"15"_s));
    showAndActivate(&w);
    const Stored e = For(a);
    const QStringList ide = e.ide.split(u'|'); // SOM .. PYS, GSI, PST, PSDI, Other
    for (int i = 0; i < 9; ++i)
        QCOMPARE(text(&w, u"Lblkh_%1"_s.arg(i)), ide[i]);
    QCOMPARE(text(&w, u"Lblkh_9"_s), ide[9]);
    QCOMPARE(text(&w, u"Lblkh_10"_s), ide[11]);
    QCOMPARE(text(&w, u"Lblkh_11"_s), PstHundredths(ide[10]));
    const QStringList sums = e.sumide.split(u'|'); // PYS first
    const QStringList percent = e.ride.split(u'|');
    for (int i = 1; i <= 9; ++i) {
        QCOMPARE(text(&w, u"LblS_%1"_s.arg(i)), sums[9 - i]);
        QCOMPARE(text(&w, u"LblR_%1"_s.arg(i - 1)), percent[9 - i]);
    }
    QCOMPARE(text(&w, u"LblR_9"_s), u"2"_s);
    QCOMPARE(text(&w, u"Lblname"_s), u" Females"_s);
    QVERIFY(dialogs.shown.isEmpty());
    // The chart's points are where the value row says.
    const ProfileLine& line = w.chartScene().lines.first().line;
    QCOMPARE(line.points[0]->y(), RawHeight(NumberFromText(ide[0])));
    QCOMPARE(line.points[11]->y(), RawHeight(NumberFromText(ide[10]) / 100));
    saveScreenshot(&w, u"FrmNemudar1"_s);
    QVERIFY(CaptionFits(w.findChild<QPushButton*>(u"Cmdword"_s)));
}

void TestProfileWindows::rawWindowReactivatedDividesPstOnce()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    scoreSubject(folder, dialogs, u"7"_s, kMale, u"30"_s, Filled(u"1"_s));
    FrmNemudar1 w(storedProfileInput(u"7"_s));
    showAndActivate(&w);
    for (int i = 0; i < 3; ++i) {
        QWidget other;
        showAndActivate(&other);
        other.close();
        showAndActivate(&w);
    }
    QCOMPARE(text(&w, u"Lblkh_11"_s), u"0.9"_s);
    QCOMPARE(w.chartScene().lines.first().line.points[11]->y(), 5715.0);
    QCOMPARE(text(&w, u"Lblname"_s), u" Males"_s);
}

// The two rows mirror each other: the column one window writes is the one the other window must
// leave alone.
void TestProfileWindows::interpretationSavedAndShownAgain_data()
{
    QTest::addColumn<bool>("norm");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("other");
    QTest::newRow("raw window") << false << u"Tafsir1"_s << u"Tafsir"_s;
    QTest::newRow("norm window") << true << u"Tafsir"_s << u"Tafsir1"_s;
}

void TestProfileWindows::tabLeavesTheInterpretation_data()
{
    QTest::addColumn<bool>("norm");
    QTest::addColumn<QString>("field");
    QTest::newRow("raw-score profile") << false << u"Tafsir1"_s;
    QTest::newRow("norm profile") << true << u"Tafsir"_s;
}

// Tab in the interpretation moves on to "ذخيره تفسير", as in every desktop program;
// no tab character reaches the box or the stored text.
void TestProfileWindows::tabLeavesTheInterpretation()
{
    QFETCH(bool, norm);
    QFETCH(QString, field);
    TestFolder folder;
    ScriptedDialogs dialogs;
    scoreSubject(folder, dialogs, u"22"_s, kFemale, u"28"_s, mixedAnswers());
    std::unique_ptr<ProfileWindow> w(norm ? static_cast<ProfileWindow*>(new FrmNemudar(storedProfileInput(u"22"_s)))
                                          : new FrmNemudar1(storedProfileInput(u"22"_s)));
    showAndActivate(w.get());
    QTest::mouseClick(child<QPushButton>(w.get(), u"CmdTaf"_s), Qt::LeftButton);
    auto* frame = child<FramTaf>(w.get(), u"FramTaf"_s);
    QCOMPARE(QApplication::focusWidget(), frame->Txttaf1);
    QTest::mouseClick(frame->CmdTafneu, Qt::LeftButton);
    frame->Txttaf1->setFocus();
    frame->Txttaf1->moveCursor(QTextCursor::End);
    typeText(frame->Txttaf1, u"نظر"_s);
    const QString typed = frame->Txttaf1->toPlainText();

    QTest::keyClick(frame->Txttaf1, Qt::Key_Tab);
    QCOMPARE(frame->Txttaf1->toPlainText(), typed);
    QCOMPARE(QApplication::focusWidget(), frame->Command3);
    QTest::keyClick(frame->Command3, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), frame->Txttaf1);
    QCOMPARE(frame->Txttaf1->toPlainText(), typed);
    // Six presses, as the clinician found them: the focus goes round, the text stays.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(frame->Txttaf1->toPlainText(), typed);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(w.get(), u"CmdTaf"_s));
    // Ctrl+Tab adds no tab either.
    frame->Txttaf1->setFocus();
    QTest::keyClick(frame->Txttaf1, Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(!frame->Txttaf1->toPlainText().contains(u'\t'));

    dialogs.clear();
    QTest::mouseClick(frame->Command3, Qt::LeftButton);
    QCOMPARE(dialogs.texts(), QStringList { kSaved });
    const QString saved = stored(folder, field, u"22"_s);
    QCOMPARE(saved, BoxTextToStored(typed));
    QVERIFY(!saved.contains(u'\t'));
}

void TestProfileWindows::interpretationSavedAndShownAgain()
{
    QFETCH(bool, norm);
    QFETCH(QString, field);
    QFETCH(QString, other);
    TestFolder folder;
    ScriptedDialogs dialogs;
    scoreSubject(folder, dialogs, u"21"_s, kMale, u"35"_s, mixedAnswers());
    folder.exec(u"ThemeB.skn"_s, u"UPDATE TIDE SET %1 = 'kept' WHERE Code = '21'"_s.arg(other));

    auto open = [&]() -> ProfileWindow* {
        if (norm)
            return new FrmNemudar(storedProfileInput(u"21"_s));
        return new FrmNemudar1(storedProfileInput(u"21"_s));
    };
    std::unique_ptr<ProfileWindow> w(open());
    showAndActivate(w.get());
    QTest::mouseClick(child<QPushButton>(w.get(), u"CmdTaf"_s), Qt::LeftButton);
    auto* frame = child<FramTaf>(w.get(), u"FramTaf"_s);
    QVERIFY(frame->isVisible());
    QTest::mouseClick(frame->CmdTafneu, Qt::LeftButton);
    const QString built = frame->Txttaf1->toPlainText();
    QVERIFY(built.startsWith(InterpretationDisclaimer() + u"\n\n"_s));
    QVERIFY(built.contains(DimensionHeading(0)));
    // Building twice gives the same text.
    QTest::mouseClick(frame->CmdTafneu, Qt::LeftButton);
    QCOMPARE(frame->Txttaf1->toPlainText(), built);

    // The clinician adds a line and saves.
    frame->Txttaf1->moveCursor(QTextCursor::End);
    typeText(frame->Txttaf1, u"نظر باليني"_s);
    dialogs.clear();
    QTest::mouseClick(frame->Command3, Qt::LeftButton);
    QCOMPARE(dialogs.texts(), QStringList { kSaved });
    const QString expected = BoxTextToStored(built + u"نظر باليني"_s);
    QCOMPARE(stored(folder, field, u"21"_s), expected);
    QCOMPARE(stored(folder, other, u"21"_s), u"kept"_s);
    QTest::mouseClick(frame->Command1, Qt::LeftButton);
    QVERIFY(!frame->isVisible());
    w.reset();

    // Reopened: the frame starts empty and "Show saved" brings the text back.
    w.reset(open());
    showAndActivate(w.get());
    frame = child<FramTaf>(w.get(), u"FramTaf"_s);
    QVERIFY(frame->Txttaf1->toPlainText().isEmpty());
    QTest::mouseClick(child<QPushButton>(w.get(), u"CmdTaf"_s), Qt::LeftButton);
    QTest::mouseClick(frame->CmdTafalt, Qt::LeftButton);
    QCOMPARE(frame->Txttaf1->toPlainText(), built + u"نظر باليني"_s);
    if (norm)
        QCOMPARE(static_cast<FrmNemudar*>(w.get())->savedInterpretation(), expected);
    else
        QCOMPARE(static_cast<FrmNemudar1*>(w.get())->savedInterpretation(), expected);
    saveScreenshot(w.get(), norm ? u"FrmNemudar-FramTaf"_s : u"FrmNemudar1-FramTaf"_s);

    // Saving an empty box stores an empty text, and "Show saved" shows it.
    frame->Txttaf1->clear();
    QTest::mouseClick(frame->Command3, Qt::LeftButton);
    QCOMPARE(stored(folder, field, u"21"_s), QString());
    frame->Txttaf1->setPlainText(u"x"_s);
    QTest::mouseClick(frame->CmdTafalt, Qt::LeftButton);
    QCOMPARE(frame->Txttaf1->toPlainText(), QString());
    QCOMPARE(stored(folder, other, u"21"_s), u"kept"_s);
}

void TestProfileWindows::failedSaveIsReported()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    scoreSubject(folder, dialogs, u"30"_s, kMale, u"40"_s, mixedAnswers());
    FrmNemudar1 w(storedProfileInput(u"30"_s));
    showAndActivate(&w);
    w.CmdTaf_Click();
    QTest::mouseClick(w.Taf->CmdTafneu, Qt::LeftButton);
    // The row goes away behind the window's back.
    folder.exec(u"ThemeB.skn"_s, u"DELETE FROM TIDE WHERE Code = '30'"_s);
    dialogs.clear();
    QTest::mouseClick(w.Taf->Command3, Qt::LeftButton);
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, u"message"_s);
    QVERIFY(dialogs.shown[0].text.startsWith(Notices::interpretationNotSaved()));
    QVERIFY(!dialogs.texts().contains(kSaved));
    QVERIFY(!w.Taf->Txttaf1->toPlainText().isEmpty());
}

void TestProfileWindows::missingRowsGiveOneNotice()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    Register(folder, u"44"_s, kMale, u"30"_s, nullptr);
    ProfileInput in = storedProfileInput(u"44"_s);
    FrmNemudar1 raw(in);
    showAndActivate(&raw);
    QTRY_COMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].text, Notices::resultsMissing(u"44"_s));
    // Coming back to the window does not repeat it.
    raw.refresh();
    QCoreApplication::processEvents();
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(text(&raw, u"Lblkh_0"_s), u"0"_s);

    dialogs.clear();
    FrmNemudar norm(storedProfileInput(u"unknown"_s));
    showAndActivate(&norm);
    QTRY_COMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].text, Notices::resultsMissing(u"unknown"_s));
}

void TestProfileWindows::normWindowWithoutNormValues()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    scoreSubject(folder, dialogs, u"50"_s, kMale, u"20"_s, mixedAnswers());
    dialogs.clear();
    FrmNemudar w(storedProfileInput(u"50"_s));
    showAndActivate(&w);
    QCoreApplication::processEvents();
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(text(&w, u"Lblname"_s), u"Raw E Males"_s);
    // The shipped norm tables hold no values: no point is drawn, no T category written.
    for (int i = 1; i <= 12; ++i)
        QCOMPARE(text(&w, u"Lblk_%1"_s.arg(i)), QString());
    QVERIFY(w.chartScene().lines.first().line.segments().isEmpty());
    // The raw row shows PST as its count.
    QCOMPARE(text(&w, u"Lblkh_11"_s), For(mixedAnswers()).ide.split(u'|')[10]);
    w.CmdTaf_Click();
    QTest::mouseClick(w.Taf->CmdTafneu, Qt::LeftButton);
    const QString t = w.Taf->Txttaf1->toPlainText();
    QVERIFY(!t.contains(HealthySentence()) && !t.contains(PatientSentence()));
    QVERIFY(t.contains(DimensionHeading(8)));
}

void TestProfileWindows::normWindowWithNormValues()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    scoreSubject(folder, dialogs, u"51"_s, kFemale, u"205"_s, mixedAnswers());
    folder.exec(u"ThemeB.skn"_s,
        u"UPDATE TIDE SET SOM = '50', OC = '62.9', \"INT\" = '63', DEP = '', ANX = '95', HOS = '30', PHOB = '45', "
        "PAR = '55', PYS = '70', GSI = '84', PSDI = '0.5', PST = '99.5' WHERE Code = '51'"_s);
    dialogs.clear();
    FrmNemudar w(storedProfileInput(u"51"_s));
    showAndActivate(&w);
    QCOMPARE(text(&w, u"Lblname"_s), u"Raw B Females"_s);
    QCOMPARE(text(&w, u"Lblk_2"_s), u"62.9"_s);
    const ProfileLine& line = w.chartScene().lines.first().line;
    QCOMPARE(line.points[0]->y(), 4530.0);
    QVERIFY(!line.points[3]); // DEP: no value
    QCOMPARE(line.points[4]->y(), 930.0);
    QCOMPARE(line.points[9]->y(), 3328.0);
    QCOMPARE(line.points[10]->y(), 7050.0);
    QCOMPARE(line.points[11]->y(), 1530.0);
    QCOMPARE(line.segments().size(), 8);
    saveScreenshot(&w, u"FrmNemudar"_s);
    QVERIFY(CaptionFits(w.findChild<QPushButton*>(u"Cmdword"_s)));
    w.CmdTaf_Click();
    QTest::mouseClick(w.Taf->CmdTafneu, Qt::LeftButton);
    const QStringList lines = w.Taf->Txttaf1->toPlainText().split(u'\n');
    auto after = [&](int dimension) { return lines.value(lines.indexOf(DimensionHeading(dimension)) + 1); };
    QCOMPARE(after(1), HealthySentence());
    QCOMPARE(after(2), PatientSentence());
    QCOMPARE(after(3), DimensionHeading(4)); // DEP: no category line
}

void TestProfileWindows::normWindowDrawsLowTScoresBelowThePanel()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    scoreSubject(folder, dialogs, u"52"_s, kMale, u"40"_s, mixedAnswers());
    folder.exec(u"ThemeB.skn"_s,
        u"UPDATE TIDE SET SOM = '25', OC = '0', \"INT\" = '50', DEP = '50', ANX = '50', HOS = '50', PHOB = '50', "
        "PAR = '50', PYS = '50', GSI = '50', PSDI = '50', PST = '50' WHERE Code = '52'"_s);
    FrmNemudar w(storedProfileInput(u"52"_s));
    showAndActivate(&w);
    const ProfileLine& line = w.chartScene().lines.first().line;
    // T 25 stands where the scale puts it, under the panel; T 0 would leave the window
    // and is held at its bottom edge.
    QCOMPARE(line.points[0]->y(), 7530.0);
    QCOMPARE(line.points[1]->y(), 9405.0);
    // The window shows the segment between them, clear of the value rows' texts.
    const QImage shown = w.grab().toImage();
    const QPointF middle = QLineF(*line.points[0], *line.points[1]).center();
    bool drawn = false;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const QColor c = shown.pixelColor(Tw(qRound(middle.x())) + dx, Tw(qRound(middle.y())) + dy);
            drawn = drawn || (c.red() < 120 && c.green() < 60 && c.blue() < 60);
        }
    }
    QVERIFY(drawn);
    saveScreenshot(&w, u"FrmNemudar-low-T"_s);
}

void TestProfileWindows::pairWindowShowsBothSubjects()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    scoreSubject(folder, dialogs, u"61"_s, kMale, u"30"_s, mixedAnswers());
    // Eighty-nine answers of 3 and one 0, so the second subject's count is 89 and its label must
    // read 0.89.
    QStringList b = Filled(u"3"_s);
    b[0] = u"0"_s;
    scoreSubject(folder, dialogs, u"62"_s, kFemale, u"19"_s, b);
    dialogs.clear();
    PairProfileInput in { pairSubject(u"61"_s), pairSubject(u"62"_s) };
    FrmNemudarzooj w(in);
    showAndActivate(&w);
    QVERIFY(dialogs.shown.isEmpty());
    const QStringList first = For(mixedAnswers()).ide.split(u'|');
    QCOMPARE(text(&w, u"Lblkh_0"_s), first[0]);
    QCOMPARE(text(&w, u"Lblkh_11"_s), PstHundredths(first[10]));
    // The trailing point belongs to the expected number text; a whole 3 is written "3." here.
    QCOMPARE(text(&w, u"LblS_1"_s), u"3."_s);
    QCOMPARE(text(&w, u"LblS_11"_s), u"0.89"_s);
    QCOMPARE(text(&w, u"Label2_Subject2"_s), u"آزمودني 2:"_s);
    const auto& lines = w.chartScene().lines;
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1].line.points[1]->y(), PairHeight(3));
    QCOMPARE(lines[1].color, SecondLineStyle().color);
    saveScreenshot(&w, u"FrmNemudarzooj"_s);
    QVERIFY(CaptionFits(w.findChild<QPushButton*>(u"Cmdword"_s)));
    // Again and again: the stored count is divided once.
    w.refresh();
    w.refresh();
    QCOMPARE(text(&w, u"LblS_11"_s), u"0.89"_s);
}

void TestProfileWindows::captureShowsThePreparedLookAndRestores_data()
{
    QTest::addColumn<MakeWindow>("make");
    QTest::addColumn<bool>("forPrint");
    QTest::addColumn<QStringList>("shownAgain"); // the window's own, beyond the buttons and the title
    QTest::newRow("raw print") << &RawWindow << true << QStringList { u"Lblkh_13"_s };
    QTest::newRow("raw export") << &RawWindow << false << QStringList { u"Lblkh_13"_s };
    QTest::newRow("norm print") << &NormWindow << true << QStringList();
    QTest::newRow("pair export") << &PairWindow << false << QStringList();
}

void TestProfileWindows::captureShowsThePreparedLookAndRestores()
{
    QFETCH(MakeWindow, make);
    QFETCH(bool, forPrint);
    QFETCH(QStringList, shownAgain);
    TestFolder folder;
    ScriptedDialogs dialogs;
    scoreSubject(folder, dialogs, u"70"_s, kMale, u"30"_s, mixedAnswers());
    const std::unique_ptr<ProfileWindow> w = make();
    showAndActivate(w.get());
    QApplication::clipboard()->setText(u"kept"_s);
    auto* taf = w->findChild<FramTaf*>(u"FramTaf"_s);
    if (taf)
        taf->show();
    const QImage before = w->grab().toImage();

    const QImage image = forPrint ? w->captureForPrint() : w->captureForExport();
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), w->size());
    image.save(u"/tmp/ashvel-capture-%1.png"_s.arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
    // White background and panels, no buttons where they stood.
    const QPoint corner(3, w->height() - 3);
    QCOMPARE(image.pixelColor(corner), QColor(Qt::white));
    const QRect exit = child<QPushButton>(w.get(), u"CmdExit"_s)->geometry();
    QCOMPARE(image.pixelColor(exit.center()), QColor(Qt::white));
    const QPoint inPanel = (DimensionPanel(w->kind()).topLeft() / 15 + QPointF(20, 20)).toPoint();
    QCOMPARE(image.pixelColor(inPanel), QColor(Qt::white));
    // The title only on the exported picture.
    const QRect title = child<QLabel>(w.get(), u"Label6"_s)->geometry();
    bool titleInk = false;
    for (int x = title.left(); x < title.right(); ++x)
        titleInk = titleInk || image.pixelColor(x, title.center().y()) != QColor(Qt::white);
    QCOMPARE(titleInk, !forPrint);

    // Back as it was, the interpretation frame closed, the clipboard untouched.
    for (const QString& name : QStringList { u"CmdExit"_s, u"Cmdprint"_s, u"Cmdword"_s, u"Label6"_s } + shownAgain)
        QVERIFY2(child<QWidget>(w.get(), name)->isVisible(), qPrintable(name));
    if (taf)
        QVERIFY(!taf->isVisible() && child<QWidget>(w.get(), u"CmdTaf"_s)->isVisible());
    QCOMPARE(w->palette().color(QPalette::Window), DesignColours(w->kind()).background);
    QCOMPARE(w->chartScene().panelFill, DesignColours(w->kind()).panel);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(QApplication::clipboard()->text(), u"kept"_s);
    if (!taf)
        QCOMPARE(w->grab().toImage(), before);
}

namespace {
// A raw window whose grab yields a null image. Only that step is replaced, so preparing, reporting
// and restoring run as usual.
class UncapturableWindow : public FrmNemudar1 {
public:
    using FrmNemudar1::FrmNemudar1;

protected:
    QImage grabWindowImage() override { return {}; }
};
}

void TestProfileWindows::failedCaptureGivesMessageAndNoImage()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    scoreSubject(folder, dialogs, u"71"_s, kMale, u"30"_s, mixedAnswers());
    UncapturableWindow w(storedProfileInput(u"71"_s));
    showAndActivate(&w);
    dialogs.clear();
    QVERIFY(w.captureForPrint().isNull());
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, u"message"_s);
    QVERIFY(child<QWidget>(&w, u"Cmdprint"_s)->isVisible() && w.Lblkh[13]->isVisible());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestProfileWindows::escapeCloses()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    scoreSubject(folder, dialogs, u"72"_s, kMale, u"30"_s, mixedAnswers());
    FrmNemudar1 w(storedProfileInput(u"72"_s));
    int closed = 0;
    connect(&w, &ProfileWindow::closed, this, [&] { ++closed; });
    showAndActivate(&w);
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(closed, 1);
}

// Follows one long session in which windows for two subjects stay open together. The order
// matters: later steps rely on the windows and on the scored subject that earlier ones leave
// behind.
void TestProfileWindows::openedFromTheScoringWindow()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    const QStringList first = mixedAnswers();
    QStringList second = Filled(u"3"_s);
    second[0] = u"0"_s;
    Register(folder, u"15"_s, kFemale, u"24"_s, &first, u"مريم"_s, u"احمدي"_s);
    Register(folder, u"16"_s, kMale, u"19"_s, &second, u"علي"_s, u"رضايي"_s);
    Shell shell;
    Frm1* main = shell.showMain();
    QVERIFY(main);
    QTest::mouseClick(main->findChild<QPushButton*>(u"Command3"_s), Qt::LeftButton);
    QPointer<FrmkLID> scoring = visibleWindow<FrmkLID>();
    QVERIFY(scoring);
    auto button = [&](const char* name) { return scoring->findChild<QPushButton*>(QString::fromLatin1(name)); };

    // Single: score 15, then "مشاهده پروفايل " and the hidden "پروفايل 2".
    dialogs.inputs << u"15"_s;
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    dialogs.clear();
    QTest::mouseClick(button("prof2"), Qt::LeftButton);
    QPointer<FrmNemudar1> raw = visibleWindow<FrmNemudar1>();
    QVERIFY(raw);
    // Without a parent the profile window is not deleted along with the scoring window; the last
    // part of this test depends on that.
    QCOMPARE(raw->parentWidget(), nullptr);
    QCoreApplication::processEvents();
    const QStringList ide15 = For(first).ide.split(u'|');
    QCOMPARE(text(raw, u"Lblkh_3"_s), ide15[3]);
    QCOMPARE(text(raw, u"Lblkh_11"_s), PstHundredths(ide15[10]));
    QCOMPARE(raw->identityLine(),
        u"كد آزمودني: 15  -  نام و نام خانوادگي: مريم احمدي  -  سن: 24  -  جنس: زن  -  وضعيت تاهل: M  -  "
        "ميزان تحصيلات: E"_s);
    QVERIFY(dialogs.shown.isEmpty());
    saveScreenshot(raw, u"FrmNemudar1-from-scoring"_s);

    button("prof")->click();
    QPointer<FrmNemudar> norm = visibleWindow<FrmNemudar>();
    QVERIFY(norm);
    // The norm window takes the subject scored last, so it opens on 15 without asking for a code.
    QCOMPARE(norm->input().code, u"15"_s);
    QCOMPARE(text(norm, u"Lblname"_s), u"Raw B Females"_s);
    QCOMPARE(text(norm, u"Lblkh_0"_s), ide15[0]);
    QCOMPARE(text(norm, u"LblR_9"_s), u"2"_s);
    saveScreenshot(norm, u"FrmNemudar-from-scoring"_s);

    // Its print goes to the profile sheet's preview, its Word button to the save box;
    // the window is itself again after each.
    dialogs.clear();
    QTest::mouseClick(child<QPushButton>(raw, u"Cmdprint"_s), Qt::LeftButton);
    QCOMPARE(dialogs.previews.size(), 1);
    // An empty path stands for a cancelled save box. The box is then the last thing shown, so
    // cancelling brings no message.
    dialogs.files << QString();
    QTest::mouseClick(child<QPushButton>(raw, u"Cmdword"_s), Qt::LeftButton);
    QCOMPARE(dialogs.shown.last().kind, u"save"_s);
    QVERIFY(child<QWidget>(raw, u"Cmdprint"_s)->isVisible() && child<QWidget>(raw, u"Lblkh_13"_s)->isVisible());
    QCOMPARE(raw->palette().color(QPalette::Window), DesignColours(ProfileChartKind::Raw).background);

    // The scoring window goes on to another subject: the open windows keep theirs.
    dialogs.inputs << u"16"_s;
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    // refresh() must go by the window's own input and not by the subject now current in the
    // scoring window, which is 16.
    raw->refresh();
    norm->refresh();
    QCOMPARE(raw->input().code, u"15"_s);
    QCOMPARE(text(raw, u"Lblkh_3"_s), ide15[3]);
    QCOMPARE(norm->input().code, u"15"_s);

    // Asked again for the new subject, the open window takes it and drops the text
    // being written for the one before; the scoring window's next request reopens 15.
    raw->CmdTaf_Click();
    raw->Taf->Txttaf1->setPlainText(u"for 15"_s);
    QTest::mouseClick(button("prof2"), Qt::LeftButton);
    // The same object is reused, not a second window opened. Text written for 15 must go, or it
    // could be saved under 16.
    QCOMPARE(visibleWindow<FrmNemudar1>(), raw);
    QCOMPARE(raw->input().code, u"16"_s);
    QCOMPARE(text(raw, u"Lblname"_s), u" Males"_s);
    QVERIFY(raw->Taf->Txttaf1->toPlainText().isEmpty() && !raw->Taf->isVisible());
    dialogs.inputs << u"15"_s;
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    QTest::mouseClick(button("prof2"), Qt::LeftButton);
    QCOMPARE(raw->input().code, u"15"_s);

    // Pair: 15 and 16 on one chart.
    dialogs.inputs << u"15"_s << u"16"_s;
    QTest::mouseClick(button("Cmdzooj"), Qt::LeftButton);
    QPointer<FrmNemudarzooj> pair = visibleWindow<FrmNemudarzooj>();
    QVERIFY(pair);
    QCoreApplication::processEvents();
    QCOMPARE(text(pair, u"Lblkh_0"_s), ide15[0]);
    // 2.75 is 33 / 12, the average of eleven answers of 3 and one of 0; the zero is the first
    // answer of subject 16.
    QCOMPARE(text(pair, u"LblS_0"_s), u"2.75"_s);
    QCOMPARE(text(pair, u"LblS_11"_s), u"0.89"_s);
    QVERIFY(pair->identityLine2().startsWith(u"كد آزمودني دوم: 16"_s));
    saveScreenshot(pair, u"FrmNemudarzooj-from-scoring"_s);

    // The scoring window closes: the raw window still shows and saves subject 15.
    QTest::keyClick(scoring, Qt::Key_Escape);
    // Closing deletes the scoring window a little later, so the test waits until it is gone before
    // using the raw window.
    QTRY_VERIFY(scoring.isNull());
    raw->refresh();
    QCOMPARE(raw->input().code, u"15"_s);
    raw->CmdTaf_Click();
    QTest::mouseClick(raw->Taf->CmdTafneu, Qt::LeftButton);
    dialogs.clear();
    QTest::mouseClick(raw->Taf->Command3, Qt::LeftButton);
    QCOMPARE(dialogs.texts(), QStringList { kSaved });
    QVERIFY(stored(folder, u"Tafsir1"_s, u"15"_s).startsWith(InterpretationDisclaimer()));
    // Subject 16 was shown in this same window earlier, so an empty column proves that the save
    // went by the current input.
    QCOMPARE(stored(folder, u"Tafsir1"_s, u"16"_s), QString());
    raw->close();
    norm->close();
    pair->close();
    main->findChild<QLineEdit*>(u"Text3"_s)->setText(u"1"_s);
    main->close();
}

// The two rows lead to different outcomes: the scoring window that is still open is brought back,
// or a new one is loaded.
void TestProfileWindows::closingTheRawProfileBringsBackTheScoringWindow_data()
{
    QTest::addColumn<bool>("scoringClosedFirst");
    QTest::newRow("scoring window still open") << false;
    QTest::newRow("scoring window closed meanwhile") << true;
}

void TestProfileWindows::closingTheRawProfileBringsBackTheScoringWindow()
{
    QFETCH(bool, scoringClosedFirst);
    TestFolder folder;
    ScriptedDialogs dialogs;
    const QStringList answers = mixedAnswers();
    Register(folder, u"17"_s, kFemale, u"24"_s, &answers, u"مريم"_s, u"احمدي"_s);
    Shell shell(OfflineSetup());
    Frm1* main = shell.showMain();
    QVERIFY(main);
    QTest::mouseClick(main->findChild<QPushButton*>(u"Command3"_s), Qt::LeftButton);
    QPointer<FrmkLID> scoring = visibleWindow<FrmkLID>();
    QVERIFY(scoring);
    // The main window is hidden while scoring goes on, which gives the later visibility checks
    // their meaning.
    QVERIFY(!main->isVisible());
    dialogs.inputs << u"17"_s;
    QTest::mouseClick(scoring->findChild<QPushButton*>(u"Command1"_s), Qt::LeftButton);
    QTest::mouseClick(scoring->findChild<QPushButton*>(u"prof2"_s), Qt::LeftButton);
    QPointer<FrmNemudar1> raw = visibleWindow<FrmNemudar1>();
    QVERIFY(raw);
    if (scoringClosedFirst) {
        QTest::keyClick(scoring, Qt::Key_Escape);
        QTRY_VERIFY(scoring.isNull());
        QVERIFY(main->isVisible()); // the scoring window's unload showed it
    }
    QTest::keyClick(raw, Qt::Key_Escape);
    QTRY_VERIFY(raw.isNull());
    QPointer<FrmkLID> back;
    // The condition assigns on every try, so back holds the window as soon as one is visible. The
    // inner parentheses keep the assignment as the tested value.
    QTRY_VERIFY((back = visibleWindow<FrmkLID>()));
    if (!scoringClosedFirst) {
        QCOMPARE(back, scoring);
        // Still showing 17 proves that the window was brought back as it was and not loaded again.
        QCOMPARE(back->findChild<QLineEdit*>(u"Text5"_s)->text(), u"17"_s);
        return;
    }
    // Loaded afresh: only the button row, nobody scored yet; the main window stays shown.
    QCOMPARE(back->findChild<QLineEdit*>(u"Text5"_s)->text(), QString());
    QVERIFY(!back->findChild<QWidget*>(u"Frame5"_s)->isVisible());
    QVERIFY(!back->findChild<QWidget*>(u"Frame3"_s)->isVisible());
    QVERIFY(back->findChild<QWidget*>(u"Frame1"_s)->isVisible());
    QVERIFY(main->isVisible());
    // It works as any scoring window: the subject is scored again and its profile opens.
    dialogs.inputs << u"17"_s;
    QTest::mouseClick(back->findChild<QPushButton*>(u"Command1"_s), Qt::LeftButton);
    QCOMPARE(back->findChild<QLineEdit*>(u"Text5"_s)->text(), u"17"_s);
    QTest::mouseClick(back->findChild<QPushButton*>(u"prof2"_s), Qt::LeftButton);
    QPointer<FrmNemudar1> again = visibleWindow<FrmNemudar1>();
    QVERIFY(again);
    QCOMPARE(again->input().code, u"17"_s);
    again->close();
    QTRY_VERIFY(again.isNull());
    // The second round ends in the other outcome: the new scoring window is still open, so it
    // comes back itself and no third one is made.
    QCOMPARE(visibleWindow<FrmkLID>(), back);
}

QTEST_MAIN(TestProfileWindows)
#include "tst_profilewindows.moc"
