#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

#include "platform/Fonts.h"
#include "support/ui/UiTestSupport.h"
#include "ui/common/Controls.h"

using namespace Qt::StringLiterals;

namespace {
// Each row makes its own control or font, so the test body runs one path for all.
using ControlMaker = QWidget* (*)(QWidget* parent);
using FontMaker = QFont (*)();
const QRect kPlace(10, 20, 100, 30);
}
Q_DECLARE_METATYPE(ControlMaker)
Q_DECLARE_METATYPE(FontMaker)

class TestControls : public QObject {
    Q_OBJECT
private slots:
    void factoriesName_data();
    void factoriesName();
    void buttonIsBoldNazaninInPlace();
    void skinLabelIsMarkedAndPlain();
    void hiddenBoxIsHidden();
    void buddyLabelLeadsToItsBox();
    void namedFontsAreTheSubstitutedFaces_data();
    void namedFontsAreTheSubstitutedFaces();
    void aGlyphTheFaceLacksComesFromItsAlternates_data();
    void aGlyphTheFaceLacksComesFromItsAlternates();
};

void TestControls::factoriesName_data()
{
    QTest::addColumn<ControlMaker>("make");
    QTest::newRow("button") << ControlMaker([](QWidget* parent) -> QWidget* {
        return Controls::button(parent, u"Command8"_s, u"ذخيره"_s, Fonts::nazanin(11), kPlace);
    });
    QTest::newRow("skin label") << ControlMaker([](QWidget* parent) -> QWidget* {
        return Controls::skinLabel(parent, u"SkinLabel1"_s, u"نام"_s, Fonts::titr(14));
    });
    QTest::newRow("hidden box") << ControlMaker(
        [](QWidget* parent) -> QWidget* { return Controls::hiddenBox(parent, u"Text25"_s); });
    QTest::newRow("buddy label") << ControlMaker([](QWidget* parent) -> QWidget* {
        return Controls::buddyLabel(parent, u"SkinLbl"_s, u"کد"_s, Controls::lineEdit(parent, u"Text11"_s, kPlace));
    });
}

// Every factory puts its control on the parent under the name it was given.
void TestControls::factoriesName()
{
    QFETCH(ControlMaker, make);
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    QWidget* made = make(&parent);
    QVERIFY(made);
    QVERIFY(!made->objectName().isEmpty());
    QCOMPARE(made->parentWidget(), &parent);
    QVERIFY(parent.findChild<QWidget*>(made->objectName()) == made);
}

void TestControls::buttonIsBoldNazaninInPlace()
{
    QWidget parent;
    QWidget* made = Controls::button(&parent, u"Command8"_s, u"ذخيره"_s, Fonts::nazanin(11), kPlace);
    QCOMPARE(made->font().families(), InstalledFamilies(u"B Nazanin"_s));
    QVERIFY(made->font().bold());
    QCOMPARE(made->geometry(), kPlace);
}

void TestControls::skinLabelIsMarkedAndPlain()
{
    QWidget parent;
    QWidget* made = Controls::skinLabel(&parent, u"SkinLabel1"_s, u"نام"_s, Fonts::titr(14));
    QVERIFY(made->property("skinLabel").toBool());
    QVERIFY(!made->font().bold());
    QCOMPARE(made->font().pointSizeF(), 14.0);
}

void TestControls::hiddenBoxIsHidden()
{
    QWidget parent;
    parent.show();
    QVERIFY(!Controls::hiddenBox(&parent, u"Text25"_s)->isVisible());
}

void TestControls::buddyLabelLeadsToItsBox()
{
    QWidget parent;
    auto* box = Controls::lineEdit(&parent, u"Text11"_s, kPlace);
    auto* label = Controls::buddyLabel(&parent, u"SkinLbl"_s, u"کد"_s, box);
    QCOMPARE(static_cast<QLabel*>(label)->buddy(), box);
}

void TestControls::namedFontsAreTheSubstitutedFaces_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<FontMaker>("make");
    QTest::addColumn<bool>("installed"); // the face is installed under a family of its own
    QTest::newRow("B Nazanin") << u"B Nazanin"_s << FontMaker([] { return Fonts::nazanin(12); }) << true;
    QTest::newRow("B Mitra") << u"B Mitra"_s << FontMaker([] { return Fonts::mitra(10); }) << true;
    QTest::newRow("B Titr") << u"B Titr"_s << FontMaker([] { return Fonts::titr(14); }) << true;
    QTest::newRow("Arial") << u"Arial"_s << FontMaker([] { return Fonts::arial(12); }) << true;
    QTest::newRow("MS Sans Serif") << u"MS Sans Serif"_s << FontMaker([] { return Fonts::sansSerif(8); }) << false;
}

// The factories ask for installed families (found without a search for fallbacks),
// and get the very faces the named families are substituted by.
void TestControls::namedFontsAreTheSubstitutedFaces()
{
    QFETCH(QString, named);
    QFETCH(FontMaker, make);
    QFETCH(bool, installed);
    TestFolder f; // the program's substitutions
    const QFont made = make();
    QFont byName(named);
    byName.setPointSizeF(made.pointSizeF());
    byName.setBold(made.bold());
    QCOMPARE(QFontInfo(made).family(), QFontInfo(byName).family());
    QCOMPARE(QFontInfo(made).pixelSize(), QFontInfo(byName).pixelSize());
    const QString text = u"آزمودني 12.5 ABC"_s;
    QCOMPARE(QFontMetrics(made).horizontalAdvance(text), QFontMetrics(byName).horizontalAdvance(text));
    QCOMPARE(QFontMetrics(made).height(), QFontMetrics(byName).height());
    if (installed)
        QVERIFY(QFontDatabase::families().contains(made.family()));
}

void TestControls::aGlyphTheFaceLacksComesFromItsAlternates_data()
{
    QTest::addColumn<FontMaker>("make");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("alternate");
    // A letter Nazli lacks and Noto Naskh Arabic has (fontconfig alone would take DejaVu Sans).
    QTest::newRow("B Nazanin, Arabic ae")
        << FontMaker([] { return Fonts::nazanin(12); }) << u"\u06D5"_s << u"Nazli"_s << u"Noto Naskh Arabic"_s;
    // Noto Naskh Arabic has no Latin letters: they come from Nazli, the second of its chain.
    QTest::newRow("B Mitra, Latin") << FontMaker([] { return Fonts::mitra(12); }) << u"A"_s << u"Noto Naskh Arabic"_s
                                    << u"Nazli"_s;
    // Noto Sans has no Arabic: it comes from DejaVu Sans.
    QTest::newRow("Arial, Arabic") << FontMaker([] { return Fonts::arial(12); }) << u"\u0628"_s << u"Noto Sans"_s
                                   << u"DejaVu Sans"_s;
}

// The window fonts name one installed face, so nothing sorts fallbacks before a glyph
// needs one; a glyph the face lacks still comes from the next installed face of its
// chain, as when the fonts listed them all.
void TestControls::aGlyphTheFaceLacksComesFromItsAlternates()
{
    QFETCH(FontMaker, make);
    QFETCH(QString, text);
    QFETCH(QString, face);
    QFETCH(QString, alternate);
    TestFolder f; // the program's substitutions
    const QStringList installed = QFontDatabase::families();
    if (!installed.contains(face) || !installed.contains(alternate))
        QSKIP("the faces of this row are not installed");
    const QFont made = make();
    QCOMPARE(made.families(), QStringList { face });
    QTextLayout layout(text, made);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.first().rawFont().familyName(), alternate);
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
