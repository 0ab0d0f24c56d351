#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <QPainter>

#include "data/RecordView.h"
#include "reports/engine/Report.h"
#include "support/PdfText.h"
#include "support/ui/UiTestSupport.h"
#include "ui/common/PrintPreview.h"
#include "ui/common/Controls.h"
#include "platform/Fonts.h"
#include "ui/common/Notices.h"
#include "services/ScoringRun.h"

using namespace Qt::StringLiterals;

namespace {
// The Persian yeh and its final form: the program's own texts use the Arabic one.
bool HasPersianYeh(const QString& s) { return s.contains(QChar(0x06CC)); }
}

// Qt Test runs the private slots in the order declared here, and takes a slot ending in _data as
// the table of its partner, not as a test.
class TestUiKit : public QObject {
    Q_OBJECT
private slots:
    void factoriesName_data();
    void namedFontsAreTheSubstitutedFaces_data();
    void namedFontsAreTheSubstitutedFaces();
    void factoriesName();
    void aGlyphTheFaceLacksComesFromItsAlternates_data();
    void aGlyphTheFaceLacksComesFromItsAlternates();
    void ownTextsUseArabicYeh_data();
    void ownTextsUseArabicYeh();
    void normNoticeNamesTheTable();
    void failureHasOneTitleAndLayout_data();
    void failureHasOneTitleAndLayout();
    void unreadableViewNamesFileAndTable();
    void saveDialogStartsInFolder_data();
    void saveDialogStartsInFolder();
    void previewRendersThroughSeam();
    void realPreviewIsModeless();
};

void TestUiKit::factoriesName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("button") << "button";
    QTest::newRow("skin label") << "label";
    QTest::newRow("hidden box") << "hidden";
    QTest::newRow("buddy label") << "buddy";
}

void TestUiKit::namedFontsAreTheSubstitutedFaces_data()
{
    QTest::addColumn<QString>("named");
    // The family name serves as row tag and as value, so a failure names the family it concerns.
    for (const char* named : { "B Nazanin", "B Mitra", "B Titr", "Arial", "MS Sans Serif" })
        QTest::newRow(named) << QString::fromLatin1(named);
}

// The factories ask for installed families (found without a search for fallbacks),
// and get the very faces the named families are substituted by.
void TestUiKit::namedFontsAreTheSubstitutedFaces()
{
    QFETCH(QString, named);
    TestFolder f; // the program's substitutions
    // Each family has its own factory, and the last branch is left for MS Sans Serif. The sizes
    // differ from row to row, which is why the comparison font below takes its size from this one.
    const QFont made = named == u"B Nazanin" ? Fonts::nazanin(12)
        : named == u"B Mitra"                ? Fonts::mitra(10)
        : named == u"B Titr"                 ? Fonts::titr(14)
        : named == u"Arial"                  ? Fonts::arial(12)
                                             : Fonts::sansSerif(8);
    // This font goes through the substitution table by name. Size and weight are copied from the
    // factory's font, since a bold face compared with a regular one would differ in width even
    // when the family is right.
    QFont byName(named);
    byName.setPointSizeF(made.pointSizeF());
    byName.setBold(made.bold());
    // QFontInfo tells which face was really matched. Comparing the requested names instead would
    // set a substituted name against an installed one and fail.
    QCOMPARE(QFontInfo(made).family(), QFontInfo(byName).family());
    QCOMPARE(QFontInfo(made).pixelSize(), QFontInfo(byName).pixelSize());
    // Arabic letters, digits and Latin letters together, so a face that differs for just one
    // script can still show up as a different width.
    const QString text = u"آزمودني 12.5 ABC"_s;
    QCOMPARE(QFontMetrics(made).horizontalAdvance(text), QFontMetrics(byName).horizontalAdvance(text));
    QCOMPARE(QFontMetrics(made).height(), QFontMetrics(byName).height());
    // For MS Sans Serif the resolved face has been compared above, but the name the factory asks
    // for is not required to be installed.
    if (named != u"MS Sans Serif")
        QVERIFY(QFontDatabase::families().contains(made.family()));
}

void TestUiKit::aGlyphTheFaceLacksComesFromItsAlternates_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("text");
    // The face is the one family the factory must name; the alternate is the family the glyph must
    // really come from.
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("alternate");
    // A letter Nazli lacks and Noto Naskh Arabic has (fontconfig alone would take DejaVu Sans).
    QTest::newRow("B Nazanin, Arabic ae") << u"B Nazanin"_s << u"\u06D5"_s << u"Nazli"_s << u"Noto Naskh Arabic"_s;
    // Noto Naskh Arabic has no Latin letters: they come from Nazli, the second of its chain.
    QTest::newRow("B Mitra, Latin") << u"B Mitra"_s << u"A"_s << u"Noto Naskh Arabic"_s << u"Nazli"_s;
    // Noto Sans has no Arabic: it comes from DejaVu Sans.
    QTest::newRow("Arial, Arabic") << u"Arial"_s << u"\u0628"_s << u"Noto Sans"_s << u"DejaVu Sans"_s;
}

// The window fonts name one installed face, so nothing sorts fallbacks before a glyph
// needs one; a glyph the face lacks still comes from the next installed face of its
// chain, as when the fonts listed them all.
void TestUiKit::aGlyphTheFaceLacksComesFromItsAlternates()
{
    QFETCH(QString, named);
    QFETCH(QString, text);
    QFETCH(QString, face);
    QFETCH(QString, alternate);
    TestFolder f; // the program's substitutions
    // QSKIP leaves this row alone, so rows whose faces are present still run on a machine that
    // lacks others.
    const QStringList installed = QFontDatabase::families();
    if (!installed.contains(face) || !installed.contains(alternate))
        QSKIP("the faces of this row are not installed");
    const QFont made = named == u"B Nazanin" ? Fonts::nazanin(12)
        : named == u"B Mitra"                ? Fonts::mitra(12)
                                             : Fonts::arial(12);
    // Exactly one family may be listed. A longer list would also find the glyph, but would bring
    // back the early search for fallbacks.
    QCOMPARE(made.families(), QStringList { face });
    // A text layout shapes the text without a widget or a painter. It gives glyph runs only after
    // a line has been created between beginLayout and endLayout.
    QTextLayout layout(text, made);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // One character from one face makes one run. The raw font of that run is the physical face
    // used: for "A" in B Mitra the font names Noto Naskh Arabic, yet the run must report Nazli.
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.first().rawFont().familyName(), alternate);
}

void TestUiKit::factoriesName()
{
    QFETCH(QString, kind);
    QWidget parent;
    parent.resize(400, 300);
    // A child of a hidden parent is never visible, so with the parent left hidden the "hidden" row
    // would pass whatever the factory did.
    parent.show();
    const QRect r(10, 20, 100, 30);
    QWidget* made = nullptr;
    if (kind == "button") {
        made = Controls::button(&parent, u"Command8"_s, u"ذخيره"_s, Fonts::nazanin(11), r);
        // The button carries the installed families found for B Nazanin, not that name itself, so
        // the helper's answer is the expected value.
        QCOMPARE(made->font().families(), InstalledFamilies(u"B Nazanin"_s));
        QVERIFY(made->font().bold());
        QCOMPARE(made->geometry(), r);
    } else if (kind == "label") {
        made = Controls::skinLabel(&parent, u"SkinLabel1"_s, u"نام"_s, Fonts::titr(14));
        // The skin label is marked by a dynamic property. It keeps the size of the font passed in,
        // but its weight must be normal.
        QVERIFY(made->property("skinLabel").toBool());
        QVERIFY(!made->font().bold());
        QCOMPARE(made->font().pointSizeF(), 14.0);
    } else if (kind == "hidden") {
        made = Controls::hiddenBox(&parent, u"Text25"_s);
        QVERIFY(!made->isVisible());
    } else {
        // The box is made first because the label needs it as its buddy. The parent owns both and
        // deletes them with itself.
        auto* box = Controls::lineEdit(&parent, u"Text11"_s, r);
        made = Controls::buddyLabel(&parent, u"SkinLbl"_s, u"کد"_s, box);
        QCOMPARE(static_cast<QLabel*>(made)->buddy(), box);
    }
    QCOMPARE(made->parentWidget(), &parent);
    // The object name is the key by which other code finds a control. In the buddy row the parent
    // has two children, and the name must still lead to the right one.
    QVERIFY(parent.findChild<QWidget*>(made->objectName()) == made);
}

void TestUiKit::ownTextsUseArabicYeh_data()
{
    QTest::addColumn<QString>("text");
    // The texts are fetched while the table is built. The last two rows take both forms of the
    // norm notice: one without a table and one that names its table.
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
}

void TestUiKit::ownTextsUseArabicYeh()
{
    QFETCH(QString, text);
    // An empty text holds no Persian yeh and would pass the next check, so it is ruled out first.
    QVERIFY(!text.isEmpty());
    QVERIFY2(!HasPersianYeh(text), qPrintable(text));
}

void TestUiKit::normNoticeNamesTheTable()
{
    const QString t = Notices::normValuesEmpty(NormStatus::Unreadable, NormTable::BFemales);
    // U+2066 and U+2069 isolate the Latin names as left-to-right, so the surrounding right-to-left
    // text cannot reorder them. The notice gives both the table and the file that holds it.
    QVERIFY(t.contains(u"«\u2066BFemales\u2069»"_s) && t.contains(u"«\u2066ThemeB.skn\u2069»"_s));
    // An empty string means there is nothing to report. It is expected for a finished lookup even
    // though a table is passed, and for a skipped one without a table.
    QCOMPARE(Notices::normValuesEmpty(NormStatus::LookedUp, NormTable::EMales), QString());
    QCOMPARE(Notices::normValuesEmpty(NormStatus::Skipped, std::nullopt), QString());
}

void TestUiKit::failureHasOneTitleAndLayout_data()
{
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("shownText");
    // The detail set apart, line by line, so an English one reads as written.
    QTest::newRow("with detail") << "disk full" << (Notices::clinicNotSaved() + u"\n\n\u2068disk full\u2069"_s);
    // CR LF becomes a single line feed, and each line gets its own isolate from U+2068 to U+2069,
    // so its direction follows its own first strong letter.
    QTest::newRow("two lines") << "/tmp/a.docx:\r\nPermission denied"
                               << (Notices::clinicNotSaved()
                                      + u"\n\n\u2068/tmp/a.docx:\u2069\n\u2068Permission denied\u2069"_s);
    // Without a detail, neither the blank line nor an empty isolate may be added.
    QTest::newRow("without detail") << "" << Notices::clinicNotSaved();
}

void TestUiKit::failureHasOneTitleAndLayout()
{
    QFETCH(QString, detail);
    QFETCH(QString, shownText);
    ScriptedDialogs dialogs;
    Notices::failure(nullptr, Notices::clinicNotSaved(), detail);
    Notices::warning(nullptr, u"هشدار"_s);
    // The answer must be queued before confirm is called, because confirm takes it while it runs.
    // No has to come back as false.
    dialogs.buttons.enqueue(QMessageBox::No);
    QVERIFY(!Notices::confirm(nullptr, u"بسته شود؟"_s));
    // Three calls leave three records in call order, so the failure is shown[0] below.
    QCOMPARE(dialogs.shown.size(), 3);
    for (const auto& s : dialogs.shown)
        QCOMPARE(s.title, Notices::title());
    QCOMPARE(dialogs.shown[0].text, shownText);
}

void TestUiKit::unreadableViewNamesFileAndTable()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    // The table is dropped before the views are made, so RIDE cannot be opened while IDE in the
    // main file still can.
    folder.exec("ThemeB.skn", "DROP TABLE RIDE");
    RecordView ok(DbFile::Main, "IDE"), broken(DbFile::ThemeB, "RIDE");
    QVERIFY(!Notices::openViews(nullptr, { &ok, &broken }));
    // The readable view comes first in the list and adds no notice, so the single one shown
    // belongs to the second view.
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY(dialogs.shown[0].text.contains(u"«\u2066ThemeB.skn\u2069»"_s));
    QVERIFY(dialogs.shown[0].text.contains(u"RIDE"_s));
    QVERIFY(!HasPersianYeh(dialogs.shown[0].text));
}

void TestUiKit::saveDialogStartsInFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("suggested");
    // A folder and a name are joined with one slash. With no folder the name stays bare, and must
    // not turn into a path from the root.
    QTest::newRow("folder and name") << "/tmp/out"
                                     << "/tmp/out/Ashvel-7.docx";
    QTest::newRow("name only") << ""
                               << "Ashvel-7.docx";
}

void TestUiKit::saveDialogStartsInFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, suggested);
    ScriptedDialogs dialogs;
    // One answer is queued for two calls. The first takes it, and the second finds the queue
    // empty, which counts as a cancelled dialog.
    dialogs.files.enqueue("/tmp/chosen.docx");
    QCOMPARE(Dialogs::saveFileIn(nullptr, "Word", folder, "Ashvel-7.docx", "Word (*.docx)"), u"/tmp/chosen.docx"_s);
    QCOMPARE(dialogs.shown.last().kind, u"save"_s);
    QCOMPARE(dialogs.shown.last().text, suggested);
    // Cancelled: nothing chosen.
    QCOMPARE(Dialogs::saveFileIn(nullptr, "Word", folder, "Ashvel-7.docx", "Word (*.docx)"), QString());
}

// A one-line report, as the previews are given.
static std::shared_ptr<Reports::Report> OneLine()
{
    auto r = std::make_shared<Reports::Report>(9525);
    r->addSection(Reports::SectionKind::Detail, u"Section1"_s, 400);
    r->addLabel(u"Label1"_s, 0, 0, 9000, 400, u"Ashvel"_s, {});
    return r;
}

void TestUiKit::previewRendersThroughSeam()
{
    ScriptedDialogs dialogs;
    const auto report = OneLine();
    Dialogs::printPreview(nullptr, u"پيش نمايش"_s, report);
    QCOMPARE(dialogs.shown.last().kind, u"preview"_s);
    QCOMPARE(dialogs.previewReports.size(), 1);
    // Pointers are compared, not contents: the preview must be handed the caller's own report and
    // not a copy.
    QCOMPARE(dialogs.previewReports.first().get(), report.get());
    QVERIFY(!visibleWindow<PrintPreview>()); // answered by the test, no window
    QTemporaryDir dir;
    QVERIFY(dialogs.renderPreviewToPdf(0, dir.filePath("p.pdf")));
    // A document without pages gives an empty text from value(0), so it fails this check without
    // an index out of range.
    QVERIFY(PdfPages(dir.filePath("p.pdf")).value(0).contains(u"Ashvel"_s));
}

void TestUiKit::realPreviewIsModeless()
{
    // Held by a smart pointer so that the owner can be destroyed halfway through, while the
    // preview is still open.
    auto owner = std::make_unique<QWidget>();
    owner->show();
    Dialogs::printPreview(owner.get(), u"پيش نمايش"_s, OneLine());
    // QPointer turns null when the window is deleted; both checks at the end rely on that.
    QPointer<PrintPreview> preview = visibleWindow<PrintPreview>();
    QVERIFY(preview);
    QVERIFY(!preview->isModal());
    // The owner was passed in but must not become the parent, since Qt deletes child windows
    // together with their parent.
    QCOMPARE(preview->parentWidget(), nullptr);
    QSignalSpy painted(preview.data(), &PrintPreview::pagePainted);
    QTRY_VERIFY(painted.count() > 0);
    // It belongs to no window: the owner's end leaves it open.
    owner.reset();
    // Handles whatever the owner's end has posted before looking whether the preview is still
    // there.
    QCoreApplication::processEvents();
    QVERIFY(preview && preview->isVisible());
    // Closing must also free the window. The deletion may come later from the event loop, hence
    // the retry on the pointer.
    preview->close();
    QTRY_VERIFY(preview.isNull());
}

QTEST_MAIN(TestUiKit)
#include "tst_uikit.moc"
