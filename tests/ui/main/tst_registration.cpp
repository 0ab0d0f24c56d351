#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ui/main/Frm1.h"
#include "data/RecordView.h"
#include "services/Registration.h"
#include "core/ShamsiDate.h"
#include "support/ui/UiTestSupport.h"

using Registration::Field;

namespace {
// Reads up to the terminating zero and keeps the code points as written. The expected texts mix
// Persian ک with Arabic ك (compare the notice for a missing code with the one for a bad number),
// so retyping one on another keyboard layout can break an exact comparison.
QString fa(const char16_t* s) { return QString::fromUtf16(s); }

struct Panel {
    TestFolder folder;
    ScriptedDialogs dialogs;
    Frm1 w { { QUrl(), [] { return false; } } };
    // A QVERIFY here would merely leave the constructor and let the test run on with a half-loaded
    // window, so a failed load ends the whole program.
    Panel()
    {
        if (!w.load())
            qFatal("load failed");
        w.show();
    }
    // Gives null when no child has both this name and this type. panelNotices uses that to tell a
    // list from a text box.
    template <class T> T* get(const char* name) { return w.findChild<T*>(QString::fromLatin1(name)); }
    void open() { QTest::mouseClick(get<QPushButton>("Command1"), Qt::LeftButton); }
    // Replaces the old text by typing over the selection, so the box's key handling runs as it
    // does for a user. Empty text needs its own key, since typing nothing would leave the
    // selection standing.
    void type(const char* box, const QString& text)
    {
        auto* e = get<QLineEdit>(box);
        e->setFocus();
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            typeText(e, text);
    }
    // findText gives -1 for an unknown text, and that index clears the list. A misspelt choice
    // therefore shows up later as a notice at the save, not here.
    void choose(const char* list, const QString& text)
    {
        auto* c = get<QComboBox>(list);
        c->setCurrentIndex(c->findText(text));
    }
    // Gives the eight details valid values, replacing the proposed code. Tests spoil or change
    // single fields afterwards, so the values here (age 34, group C) reappear in their
    // expectations.
    void fillAll(const QString& code)
    {
        get<QLineEdit>("Text11")->setText(code); // codes may hold any character
        type("Text6", fa(u"علي"));
        type("Text4", fa(u"رضايي"));
        choose("Combo2", fa(u"مرد"));
        type("Text5", "34");
        choose("Combo1", fa(u"مجرد"));
        type("Text7", fa(u"ليسانس"));
        choose("Combo3", "C");
    }
    void save() { QTest::mouseClick(get<QPushButton>("Command8"), Qt::LeftButton); }
    // An empty result reads as 0, because value(0) then gives an empty string.
    int ideRows() const { return folder.query("DBAshvel.mdb", "SELECT count(*) FROM IDE").value(0).toInt(); }
    int answerRows() const { return folder.query("DBAshvel.mdb", "SELECT count(*) FROM Answer").value(0).toInt(); }
    // Puts a code into both tables directly, without the window, leaving the other columns unset.
    // Insertion order matters to the proposal, which starts from the last code added.
    void addSubject(const QString& code)
    {
        folder.exec("DBAshvel.mdb", "INSERT INTO IDE (Code) VALUES (?)", { code });
        folder.exec("DBAshvel.mdb", "INSERT INTO Answer (Code) VALUES (?)", { code });
    }
};

// A detail of the filled panel spoiled before the save: a box emptied, a list left with
// no choice, or the age pasted (not typed) with a letter in it.
using Spoil = std::function<void(Panel&)>;
Spoil Emptied(const char* box)
{
    return [box](Panel& p) { p.get<QLineEdit>(box)->clear(); };
}
Spoil Unchosen(const char* list)
{
    return [list](Panel& p) { p.get<QComboBox>(list)->setCurrentIndex(-1); };
}
Spoil AgePasted(const QString& text)
{
    return [text](Panel& p) { p.get<QLineEdit>("Text5")->setText(text); };
}
}
Q_DECLARE_METATYPE(Spoil)

class TestRegistration : public QObject {
    Q_OBJECT
private slots:
    void checks_data();
    void checks();
    void proposal_data();
    void proposal();
    void registersThroughPanel();
    void panelNotices_data();
    void panelNotices();
    void takenCodeComesAfterDetails();
    void oddCodesStoredExactly_data();
    void oddCodesStoredExactly();
    void proposalInPanel();
    void leftoverCodeIsTakenInPanel();
    void cancelWritesNothing();
    void listsKeepTheirChoice();
    void failedCommitWritesNothing();
};

// Rows hold the eight details as one list, so a case is the full list with one or two entries
// changed.
void TestRegistration::checks_data()
{
    QTest::addColumn<QStringList>("details"); // code, first, family, sex, age, marital, group, education
    QTest::addColumn<int>("field"); // -1: no problem
    QTest::addColumn<QString>("notice");
    const QStringList full = { "7", "a", "b", fa(u"زن"), "30", fa(u"مجرد"), "A", "c" };
    QTest::newRow("all given") << full << -1 << QString();
    // Blanks count as given for the names and the education; the code is stricter, as a later row
    // shows.
    QTest::newRow("names of blanks pass")
        << QStringList { "7", " ", " ", fa(u"زن"), "3", fa(u"مجرد"), "A", " " } << -1 << QString();
    // index is the place in the list and field the enum value to be reported. They are kept apart
    // so that the table does not depend on the enum's numbering.
    const struct {
        const char* name;
        int index;
        Field field;
        const char16_t* notice;
    } missing[] = {
        { "code", 0, Field::Code, u"کد آزمودني را وارد کنيد" },
        { "first name", 1, Field::FirstName, u"نام آزمودني را وارد کنيد" },
        { "family name", 2, Field::FamilyName, u"نام خانوادگي آزمودني را وارد کنيد" },
        { "sex", 3, Field::Sex, u"جنسيت آزمودني را مشخص کنيد" },
        { "age", 4, Field::Age, u"سن آزمودني را وارد کنيد" },
        { "marital", 5, Field::Marital, u"وضعيت تاهل آزمودني را مشخص کنيد" },
        { "group", 6, Field::Group, u"گروه را مشخص کنيد" },
        { "education", 7, Field::Education, u"ميزان تحصيلات آزمودني را وارد کنيد" },
    };
    // The row "age", for example, keeps "7", "a", "b" and the sex, has an empty fifth entry and
    // expects Field::Age.
    for (const auto& m : missing) {
        QStringList d = full;
        d[m.index].clear();
        QTest::newRow(m.name) << d << int(m.field) << fa(m.notice);
    }
    QStringList blanks = full;
    blanks[0] = "   ";
    QTest::newRow("code of blanks") << blanks << int(Field::Code) << fa(u"کد آزمودني را وارد کنيد");
    // With everything missing, the first check wins.
    QTest::newRow("all missing") << QStringList(8, QString()) << int(Field::Code) << fa(u"کد آزمودني را وارد کنيد");
    // Family name (2) and education (7) are both missing; the notice must be for the family name,
    // since checks follow the order of the panel.
    QStringList late = full;
    late[2].clear();
    late[7].clear();
    QTest::newRow("order") << late << int(Field::FamilyName) << fa(u"نام خانوادگي آزمودني را وارد کنيد");
    // An age that is present but not a number reports the same field as a missing age, with a
    // different notice.
    QStringList pasted = full;
    pasted[4] = "3a";
    QTest::newRow("age not a number") << pasted << int(Field::Age) << fa(u"شما بايد عدد وارد كنيد");
}

// Calls the check directly, without window or database.
void TestRegistration::checks()
{
    QFETCH(QStringList, details);
    QFETCH(int, field);
    QFETCH(QString, notice);
    // The struct is filled by position, so the order of the list in checks_data must match the
    // order of its members.
    const Registration::Details d { details[0], details[1], details[2], details[3], details[4], details[5], details[6],
        details[7] };
    const auto p = Registration::firstProblem(d);
    // Without a problem there is nothing to look into, so the test must leave before p is
    // dereferenced.
    if (field < 0) {
        QVERIFY(!p);
        return;
    }
    QVERIFY(p);
    QCOMPARE(int(p->field), field);
    QCOMPARE(p->notice, notice);
}

// last is the code the search starts from and taken the codes in use. The number at the head of
// last is raised by one until a free code is found.
void TestRegistration::proposal_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1..5") << "5" << QStringList { "1", "2", "3", "4", "5" } << "6";
    // 5 + 1 gives 6, which is taken, as is 7, so the answer is 8 and not simply one more than the
    // last code.
    QTest::newRow("6 7 5") << "5" << QStringList { "6", "7", "5" } << "8";
    // The leading number counts and the rest is dropped: 12a reads as 12 and gives 13.
    QTest::newRow("12a") << "12a" << QStringList { "12a" } << "13";
    QTest::newRow("12a, 13 taken") << "12a" << QStringList { "13", "12a" } << "14";
    // No leading number reads as 0, so the first candidate is 1.
    QTest::newRow("letter first") << "x1" << QStringList { "x1" } << "1";
    QTest::newRow("letter first, 1 taken") << "x1" << QStringList { "1", "2", "x1" } << "3";
    QTest::newRow("leading zero") << "007" << QStringList { "007" } << "8";
    QTest::newRow("quote") << "4'" << QStringList { "4'" } << "5";
    // Too large for +1 to change the value: the search starts again from 1 and ends.
    QTest::newRow("1E+16") << "1E+16" << QStringList { "1E+16" } << "1";
    QTest::newRow("1E+16, low codes taken") << "1E+16" << QStringList { "1", "2", "1E+16" } << "3";
    // The next number, written with 15 significant digits, is 1.23456789012346E+15, which is
    // taken. The search goes back to 1, also taken, and settles on 2.
    QTest::newRow("16 digits") << "1234567890123456" << QStringList { "1", "1234567890123456", "1.23456789012346E+15" }
                               << "2";
    // Codes are compared as text: 1E+308 has the same value as the taken 1e308 but is spelt
    // differently, so it is free.
    QTest::newRow("1e308") << "1e308" << QStringList { "1e308" } << "1E+308";
}

// The callback counts the questions, because the point is not merely the right answer but also
// that the search ends.
void TestRegistration::proposal()
{
    QFETCH(QString, last);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);
    int asked = 0;
    const QString code = Registration::ProposeCode(
        last,
        [&](const QString& c) {
            ++asked;
            return taken.contains(c);
        },
        taken.size());
    QCOMPARE(code, expected);
    QVERIFY(!taken.contains(code));
    // Among one more candidate than there are taken codes, at least one is free, and the search
    // may make two such passes: from the last code and from 1. With five taken codes the limit is
    // 12 questions.
    QVERIFY(asked <= 2 * (taken.size() + 1));
}

// Follows one registration from the opened panel to the stored rows and on to the next opening.
void TestRegistration::registersThroughPanel()
{
    Panel p;
    p.addSubject("1");
    p.w.HidePanels();
    p.open();
    QVERIFY(child<QGroupBox>(&p.w, "Frame10")->isVisible());
    QVERIFY(!child<QPushButton>(&p.w, "Command1")->isEnabled());
    QCOMPARE(p.get<QLineEdit>("Text11")->text(), QStringLiteral("2"));
    QCOMPARE(p.w.focusWidget(), p.get<QLineEdit>("Text6"));
    // Date and time are read from the open panel and compared with the stored row below, so what
    // is saved must be what the panel showed.
    const QString date = p.get<QLineEdit>("Text8")->text();
    QCOMPARE(date, ShamsiDate(QDate::currentDate(), 0));
    // Four-digit year beginning 13 or 14, then month and day padded to two digits.
    QVERIFY(QRegularExpression("^1[34]\\d\\d/\\d\\d/\\d\\d$").match(date).hasMatch());
    const QString time = p.get<QLineEdit>("Text9")->text();
    QVERIFY(p.get<QLineEdit>("Text9")->isReadOnly());
    // Labels name their boxes.
    QCOMPARE(p.get<QLabel>("SkinLbl")->text(), fa(u":كد آزمودني"));
    QCOMPARE(p.get<QLabel>("SkinLbl")->buddy(), p.get<QLineEdit>("Text11"));
    QCOMPARE(p.get<QLabel>("SkinLabel21_1")->buddy(), p.get<QComboBox>("Combo3"));

    // The blanks around the code must be gone when it is stored; the queries below look for plain
    // 25.
    p.fillAll("  25 ");
    saveScreenshot(&p.w, "Frm1-registration");
    saveScreenshot(child<QGroupBox>(&p.w, "Frame10"), "Frame10-registration");
    p.save();
    QCOMPARE(p.dialogs.lastText("notice"), fa(u"ذخيره شد"));
    QVERIFY(!child<QGroupBox>(&p.w, "Frame10")->isVisible());
    QVERIFY(child<QPushButton>(&p.w, "Command1")->isEnabled());
    // A row comes back as one string with its columns joined by a bar, which is why the expected
    // list is joined the same way. Group is an SQL keyword and must be quoted.
    const QStringList ide = p.folder.query("DBAshvel.mdb",
        "SELECT Code, FName, LName, Jens, Sen, Taahol, Tahsil, \"Group\", \"Date\", Time FROM IDE WHERE Code = ?",
        { "25" });
    const QStringList expected
        = { "25", fa(u"علي"), fa(u"رضايي"), fa(u"مرد"), "34", fa(u"مجرد"), fa(u"ليسانس"), "C", date, time };
    QCOMPARE(ide, QStringList { expected.join(u'|') });
    // The answer columns are named 1 to 90, so they need quotes to be read as names and not as
    // numbers. coalesce is needed because one NULL would turn the whole joined text into NULL.
    QStringList cols;
    for (int i = 1; i <= 90; ++i)
        cols << QStringLiteral("coalesce(\"%1\", '')").arg(i);
    const QStringList answer = p.folder.query(
        "DBAshvel.mdb", "SELECT " + cols.join(" || ") + ", count(*) FROM Answer WHERE Code = ?", { "25" });
    // Nothing before the bar means that the 90 answers are empty; the 1 is the number of rows.
    QCOMPARE(answer, QStringList { "|1" });
    QCOMPARE(
        p.folder.query("DBAshvel.mdb", "SELECT count(*) FROM Answer WHERE Code = ?", { "25" }), QStringList { "1" });
    // The next opening proposes the next code.
    p.open();
    QCOMPARE(p.get<QLineEdit>("Text11")->text(), QStringLiteral("26"));
}

void TestRegistration::panelNotices_data()
{
    QTest::addColumn<Spoil>("spoil");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("focus");
    QTest::newRow("code") << Emptied("Text11") << fa(u"کد آزمودني را وارد کنيد") << "Text11";
    QTest::newRow("first name") << Emptied("Text6") << fa(u"نام آزمودني را وارد کنيد") << "Text6";
    QTest::newRow("family name") << Emptied("Text4") << fa(u"نام خانوادگي آزمودني را وارد کنيد") << "Text4";
    QTest::newRow("sex") << Unchosen("Combo2") << fa(u"جنسيت آزمودني را مشخص کنيد") << "Combo2";
    QTest::newRow("age") << Emptied("Text5") << fa(u"سن آزمودني را وارد کنيد") << "Text5";
    QTest::newRow("marital") << Unchosen("Combo1") << fa(u"وضعيت تاهل آزمودني را مشخص کنيد") << "Combo1";
    QTest::newRow("group") << Unchosen("Combo3") << fa(u"گروه را مشخص کنيد") << "Combo3";
    QTest::newRow("education") << Emptied("Text7") << fa(u"ميزان تحصيلات آزمودني را وارد کنيد") << "Text7";
    QTest::newRow("pasted age") << AgePasted("4x") << fa(u"شما بايد عدد وارد كنيد") << "Text5";
}

void TestRegistration::panelNotices()
{
    QFETCH(Spoil, spoil);
    QFETCH(QString, notice);
    QFETCH(QString, focus);
    Panel p;
    p.open();
    p.fillAll("9");
    spoil(p);
    p.dialogs.clear();
    p.save();
    QCOMPARE(p.dialogs.texts(), QStringList { notice });
    QCOMPARE(p.w.focusWidget()->objectName(), focus);
    QVERIFY(child<QGroupBox>(&p.w, "Frame10")->isVisible());
    QCOMPARE(p.ideRows(), 0);
    QCOMPARE(p.answerRows(), 0);
    // Mended, the same panel saves.
    p.fillAll("9");
    p.save();
    QCOMPARE(p.dialogs.lastText(), fa(u"ذخيره شد"));
    QCOMPARE(p.ideRows(), 1);
}

// The code is both taken and padded with a blank, and the education is missing. The missing detail
// must be reported first, the taken code at the second save.
void TestRegistration::takenCodeComesAfterDetails()
{
    Panel p;
    p.addSubject("5");
    p.open();
    p.fillAll(" 5");
    p.get<QLineEdit>("Text7")->clear();
    p.save();
    QCOMPARE(p.dialogs.lastText(), fa(u"ميزان تحصيلات آزمودني را وارد کنيد"));
    p.type("Text7", "x");
    p.dialogs.clear();
    p.save();
    QCOMPARE(p.dialogs.texts(), QStringList { fa(u"فردديگري با اين کد ثبت شده") });
    // The box now shows the trimmed code that was looked up, not the typed " 5".
    QCOMPARE(p.get<QLineEdit>("Text11")->text(), QStringLiteral("5"));
    QVERIFY(child<QGroupBox>(&p.w, "Frame10")->isVisible());
    QCOMPARE(p.get<QLineEdit>("Text6")->text(), fa(u"علي"));
    // Still the one subject added at the start.
    QCOMPARE(p.ideRows(), 1);
    QCOMPARE(p.answerRows(), 1);
    // Another code and the same panel saves.
    p.get<QLineEdit>("Text11")->setText("6");
    p.save();
    QCOMPARE(p.dialogs.lastText(), fa(u"ذخيره شد"));
    QCOMPARE(p.ideRows(), 2);
}

// Codes that would break a statement built by joining text, or be changed by careless trimming or
// matching.
void TestRegistration::oddCodesStoredExactly_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("quote") << "O'Brien";
    QTest::newRow("double quote") << "a\"b";
    QTest::newRow("sql") << "1'; DROP TABLE IDE; --";
    // Blanks inside a code are kept, unlike those around it.
    QTest::newRow("inner blanks") << "12  34";
    // These characters are wildcards in pattern matching, so the lookup for a taken code has to
    // compare for equality.
    QTest::newRow("like pattern") << "%_*";
    QTest::newRow("persian") << fa(u"کد۱۲");
}

// Saves a code, tries it again, then saves it with an x added.
void TestRegistration::oddCodesStoredExactly()
{
    QFETCH(QString, code);
    Panel p;
    p.addSubject("1");
    p.open();
    p.fillAll(code);
    p.save();
    QCOMPARE(p.dialogs.lastText(), fa(u"ذخيره شد"));
    QCOMPARE(p.folder.query("DBAshvel.mdb", "SELECT Code FROM IDE WHERE Code = ?", { code }), QStringList { code });
    QCOMPARE(p.folder.query("DBAshvel.mdb", "SELECT Code FROM Answer WHERE Code = ?", { code }), QStringList { code });
    // Found again exactly: the same code is taken, a near one is not.
    p.open();
    p.fillAll(code);
    p.save();
    QCOMPARE(p.dialogs.lastText(), fa(u"فردديگري با اين کد ثبت شده"));
    p.get<QLineEdit>("Text11")->setText(code + "x");
    p.save();
    QCOMPARE(p.dialogs.lastText(), fa(u"ذخيره شد"));
    // The subject added first, the odd code and the odd code with x; the refused save added none.
    QCOMPARE(p.ideRows(), 3);
}

// The first panel lives in its own block, so it is gone before the second one sets up its folder.
void TestRegistration::proposalInPanel()
{
    {
        Panel p;
        p.open();
        QCOMPARE(p.get<QLineEdit>("Text11")->text(), QStringLiteral("1")); // IDE empty
    }
    Panel p;
    for (const char* c : { "6", "7", "5" })
        p.addSubject(c);
    // A second window opened after the rows were added, beside the one in p, working on the same
    // folder.
    Frm1 w({ QUrl(), [] { return false; } });
    QVERIFY(w.load());
    w.show();
    QTest::mouseClick(child<QPushButton>(&w, "Command1"), Qt::LeftButton);
    // The last code added is 5; 6 and 7 are taken.
    QCOMPARE(child<QLineEdit>(&w, "Text11")->text(), QStringLiteral("8"));
    // Leaving through another entry and coming back proposes the same.
    QTest::mouseClick(child<QPushButton>(&w, "Command9"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&w, "Command1"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(&w, "Text11")->text(), QStringLiteral("8"));

    // Added while the window is open. The next opening must already take it into account, so the
    // proposal is worked out at each opening and not once at load.
    p.addSubject("1E+16");
    // Leaves the panel first, because Command1 is disabled while registration is open.
    QTest::mouseClick(child<QPushButton>(&w, "Command10"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&w, "Command1"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(&w, "Text11")->text(), QStringLiteral("1"));
}

// A code counts as taken if results are stored under it in TIDE, even with no IDE row. Otherwise a
// new subject would inherit someone else's results.
void TestRegistration::leftoverCodeIsTakenInPanel()
{
    Panel p;
    p.addSubject("1");
    // Results of a subject whose IDE and Answer rows are gone.
    p.folder.exec("ThemeB.skn", "INSERT INTO TIDE (Code, Bedoon) VALUES ('2', '5')");
    p.open();
    // 1 is the last subject and 2 is held by the leftover results, so the proposal skips to 3.
    QCOMPARE(p.get<QLineEdit>("Text11")->text(), QStringLiteral("3"));
    p.fillAll("2");
    p.save();
    QCOMPARE(p.dialogs.lastText(), fa(u"فردديگري با اين کد ثبت شده"));
    QCOMPARE(p.ideRows(), 1);
    QCOMPARE(p.answerRows(), 1);
}

// A completely filled panel is dropped without a question or a notice.
void TestRegistration::cancelWritesNothing()
{
    Panel p;
    p.open();
    p.fillAll("3");
    QTest::mouseClick(p.get<QPushButton>("Command10"), Qt::LeftButton);
    QVERIFY(!child<QGroupBox>(&p.w, "Frame10")->isVisible());
    QVERIFY(child<QPushButton>(&p.w, "Command1")->isEnabled());
    QCOMPARE(p.ideRows(), 0);
    QCOMPARE(p.answerRows(), 0);
    QVERIFY(p.dialogs.shown.isEmpty());
}

// After a save, the lists keep their selection for the next subject. The second registration types
// into the text boxes and leaves the lists and the proposed code 2 alone.
void TestRegistration::listsKeepTheirChoice()
{
    Panel p;
    p.open();
    p.fillAll("1");
    p.choose("Combo2", fa(u"زن"));
    p.choose("Combo1", fa(u"بيوه"));
    p.save();
    p.open();
    p.type("Text6", "b");
    p.type("Text4", "c");
    p.type("Text5", "7");
    p.type("Text7", "d");
    // A letter in the age box is refused with its notice.
    p.dialogs.clear();
    QTest::keyClicks(p.get<QLineEdit>("Text5"), "x");
    QCOMPARE(p.get<QLineEdit>("Text5")->text(), QStringLiteral("7"));
    QCOMPARE(p.dialogs.texts(), QStringList { fa(u"شما بايد عدد وارد كنيد") });
    // The box takes two characters: 1 is added to the 7, and 2 no longer fits.
    QTest::keyClicks(p.get<QLineEdit>("Text5"), "12");
    QCOMPARE(p.get<QLineEdit>("Text5")->text(), QStringLiteral("71"));
    p.save();
    // Sex and marital status come from the first registration, and C from its fillAll.
    QCOMPARE(p.folder.query("DBAshvel.mdb", "SELECT Jens, Taahol, \"Group\", Sen FROM IDE WHERE Code = '2'"),
        QStringList { fa(u"زن") + "|" + fa(u"بيوه") + "|C|71" });
}

// Shows that both inserts stand or fall together and that the panel can be saved again afterwards.
void TestRegistration::failedCommitWritesNothing()
{
    Panel p;
    // The IDE row goes in, the Answer row is refused: neither may stay.
    p.folder.exec(
        "DBAshvel.mdb", "CREATE TRIGGER refuse BEFORE INSERT ON Answer BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    p.open();
    p.fillAll("44");
    p.save();
    QCOMPARE(p.dialogs.shown.size(), 1);
    QCOMPARE(p.dialogs.shown[0].kind, QStringLiteral("message"));
    QVERIFY(p.dialogs.shown[0].text.startsWith(fa(u"ثبت آزمودني انجام نشد")));
    // The database's own reason has to reach the user along with the general sentence.
    QVERIFY(p.dialogs.shown[0].text.contains("disk is full"));
    QVERIFY(!p.dialogs.texts().contains(fa(u"ذخيره شد")));
    // The IDE insert had succeeded by itself, so a count of 0 means it was rolled back.
    QCOMPARE(p.ideRows(), 0);
    QCOMPARE(p.answerRows(), 0);
    // The panel stays open with what was typed; once the fault is gone the same save works.
    QVERIFY(child<QGroupBox>(&p.w, "Frame10")->isVisible());
    QCOMPARE(p.get<QLineEdit>("Text6")->text(), fa(u"علي"));
    QCOMPARE(p.get<QLineEdit>("Text11")->text(), QStringLiteral("44"));
    p.folder.exec("DBAshvel.mdb", "DROP TRIGGER refuse");
    p.save();
    QCOMPARE(p.dialogs.lastText(), fa(u"ذخيره شد"));
    QCOMPARE(
        p.folder.query("DBAshvel.mdb", "SELECT Code, FName, Sen FROM IDE"), QStringList { "44|" + fa(u"علي") + "|34" });
    QCOMPARE(p.answerRows(), 1);
}

// Supplies main with a QApplication. The moc include must stay below, since a class with Q_OBJECT
// declared in a .cpp file needs its generated code in the same file.
QTEST_MAIN(TestRegistration)
#include "tst_registration.moc"
