// Every window on the screens of a laptop at 125 % (1093x614) and of 1080p at 200 %
// (960x540): each button can be brought into view and clicked, and the window lies on
// the screen. On 1366x768 every window keeps its designed size and scrolls nothing.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include "core/Twips.h"
#include "platform/Desktop.h"
#include "platform/Fonts.h"
#include "support/ScoringTestData.h"
#include "support/ui/UiTestSupport.h"
#include "ui/capture/FrmFaile.h"
#include "ui/capture/FrmTest.h"
#include "ui/capture/Frmpas2.h"
#include "ui/common/PrintPreview.h"
#include "ui/common/WindowPlacement.h"
#include "ui/main/About.h"
#include "ui/main/Frm1.h"
#include "ui/main/Frmravansanji.h"
#include "ui/main/Shell.h"
#include "ui/main/exitpro.h"
#include "ui/maintenance/FrmUpdate.h"
#include "ui/maintenance/Frmbackup.h"
#include "ui/maintenance/Progress.h"
#include "ui/profiles/FrmNemudar.h"
#include "ui/profiles/FrmNemudar1.h"
#include "ui/profiles/FrmNemudarzooj.h"
#include "ui/registry/FrmCode.h"
#include "ui/scoring/FrmkLID.h"

#include <functional>
#include <optional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace Expected;

namespace {
const char* const kScreens[] = { "960x540", "1093x614", "1366x768" };
const QString kMale = u"مرد"_s;
const QString kFemale = u"زن"_s;

// The program folder, its dialogs answered, and the windows a test opened.
struct Desk {
    struct Folder : TestFolder {
        Folder()
        {
            QStringList twos = Filled(u"2"_s), threes = Filled(u"3"_s);
            Register(*this, u"15"_s, kFemale, u"24"_s, &twos);
            Register(*this, u"16"_s, kMale, u"30"_s, &threes);
        }
    } folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<Shell> shell;
    std::vector<std::unique_ptr<QWidget>> owned;

    ~Desk()
    {
        owned.clear();
        shell.reset();
    }
    Frm1* main()
    {
        if (!shell)
            shell = std::make_unique<Shell>(OfflineSetup());
        return shell->showMain();
    }
    template <class W> W* own(W* w)
    {
        owned.emplace_back(w);
        w->show();
        return w;
    }
    void click(QWidget* window, const char* name)
    {
        auto* b = window->findChild<QAbstractButton*>(QLatin1String(name));
        if (!b)
            qFatal("no button %s", name);
        b->click();
        QCoreApplication::processEvents();
    }
    // The scoring window opened from the main window, subject 15 scored.
    FrmkLID* scoring()
    {
        click(main(), "Command3");
        FrmkLID* w = visibleWindow<FrmkLID>();
        if (!w)
            qFatal("no scoring window");
        dialogs.inputs << u"15"_s;
        click(w, "Command1");
        return w;
    }
};

using Opener = std::function<QWidget*(Desk&)>;

QScrollArea* FittedArea(QWidget* window)
{
    for (QScrollArea* a : window->findChildren<QScrollArea*>()) {
        if (WindowPlacement::content(window) == a->widget())
            return a;
    }
    return nullptr;
}

// One of Qt's dialogs, opened over parent as the program opens them.
using QtDialogOpener = void (*)(DialogSeam& real, QWidget* parent, Desk& desk);
void OpenPageSetUp(DialogSeam& real, QWidget* parent, Desk&)
{
    QPrinter printer;
    real.setUpPage(parent, &printer);
}
void OpenPrintDialog(DialogSeam& real, QWidget* parent, Desk&)
{
    QPrinter printer;
    real.choosePrinter(parent, &printer, 3);
}
void OpenFileDialog(DialogSeam& real, QWidget* parent, Desk& desk)
{
    real.saveFileName(parent, u"ذخيره PDF"_s, desk.folder.file(u"Ashvel.pdf"_s), u"PDF (*.pdf)"_s);
}
}

Q_DECLARE_METATYPE(Opener)
Q_DECLARE_METATYPE(QtDialogOpener)

// The windows on the one screen this process was started with.
class TestWindowsOnScreen : public QObject {
    Q_OBJECT
public:
    TestWindowsOnScreen(const QString& screen, const QString& report)
        : m_screen(screen)
        , m_report(report)
    {
    }

private slots:
    void cleanupTestCase();
    void everyButtonReachable_data();
    void everyButtonReachable();
    void tabBringsEachControlIntoView();
    void printedPictureIsTheWholeWindow();
    void qtDialogsFit_data();
    void qtDialogsFit();

private:
    void look(QWidget* window, const QString& name);
    QString m_screen;
    QString m_report;
    // Per window, the buttons another control lies over, as on every screen.
    QStringList m_covered;
};

void TestWindowsOnScreen::cleanupTestCase()
{
    QFile f(m_report);
    if (!m_report.isEmpty() && f.open(QIODevice::WriteOnly))
        f.write(m_covered.join(u'\n').toUtf8());
}

void TestWindowsOnScreen::everyButtonReachable_data()
{
    QTest::addColumn<Opener>("open");
    const auto row = [](const char* name, Opener open) { QTest::newRow(name) << open; };
    row("Frm1", [](Desk& d) -> QWidget* { return d.main(); });
    row("Frm1-registration", [](Desk& d) -> QWidget* {
        d.click(d.main(), "Command1");
        return d.main();
    });
    row("Frm1-settings", [](Desk& d) -> QWidget* {
        d.click(d.main(), "Command9");
        return d.main();
    });
    for (const char* panel : { "Command68", "Command67", "Cmndedit" }) {
        row(qPrintable(u"Frm1-settings-"_s + QLatin1String(panel)), [panel](Desk& d) -> QWidget* {
            d.click(d.main(), "Command9");
            d.click(d.main(), panel);
            return d.main();
        });
    }
    row("FrmTest-instructions", [](Desk& d) -> QWidget* {
        auto* w = new FrmTest;
        if (!w->load())
            qFatal("no load");
        w->setSubject(u"15"_s);
        return d.own(w);
    });
    row("FrmTest-item", [](Desk& d) -> QWidget* {
        auto* w = new FrmTest;
        if (!w->load())
            qFatal("no load");
        w->setSubject(u"15"_s);
        d.own(w);
        d.click(w, "Command1");
        return w;
    });
    row("Frmpas2", [](Desk& d) -> QWidget* {
        auto* w = new Frmpas2;
        if (!w->load())
            qFatal("no load");
        return d.own(w);
    });
    row("FrmFaile", [](Desk& d) -> QWidget* {
        auto* w = new FrmFaile;
        if (!w->load())
            qFatal("no load");
        return d.own(w);
    });
    row("FrmkLID", [](Desk& d) -> QWidget* { return d.scoring(); });
    row("FrmkLID-help", [](Desk& d) -> QWidget* {
        FrmkLID* w = d.scoring();
        d.click(w, "Command2");
        return w;
    });
    row("FrmNemudar1", [](Desk& d) -> QWidget* {
        d.click(d.scoring(), "prof2");
        return visibleWindow<FrmNemudar1>();
    });
    row("FrmNemudar1-FramTaf", [](Desk& d) -> QWidget* {
        d.click(d.scoring(), "prof2");
        FrmNemudar1* w = visibleWindow<FrmNemudar1>();
        d.click(w, "CmdTaf");
        return w;
    });
    row("FrmNemudar", [](Desk& d) -> QWidget* {
        d.click(d.scoring(), "prof");
        return visibleWindow<FrmNemudar>();
    });
    row("FrmNemudar-FramTaf", [](Desk& d) -> QWidget* {
        d.click(d.scoring(), "prof");
        FrmNemudar* w = visibleWindow<FrmNemudar>();
        d.click(w, "CmdTaf");
        return w;
    });
    row("FrmNemudarzooj", [](Desk& d) -> QWidget* {
        FrmkLID* w = d.scoring();
        d.dialogs.inputs << u"15"_s << u"16"_s;
        d.click(w, "Cmdzooj");
        return visibleWindow<FrmNemudarzooj>();
    });
    row("FrmCode", [](Desk& d) -> QWidget* {
        d.click(d.main(), "Command4");
        return visibleWindow<FrmCode>();
    });
    row("PrintPreview", [](Desk& d) -> QWidget* {
        d.dialogs.showPreviews = true;
        d.click(d.scoring(), "Command3");
        return visibleWindow<PrintPreview>();
    });
    row("Frmravansanji", [](Desk& d) -> QWidget* { return d.own(new Frmravansanji); });
    row("About", [](Desk& d) -> QWidget* { return d.own(new About); });
    row("FrmUpdate", [](Desk& d) -> QWidget* {
        return d.own(new FrmUpdate(UpdateSource { QUrl(), [] { return false; } }, 1000));
    });
    row("Progress", [](Desk& d) -> QWidget* {
        DownloadSetup setup;
        setup.address = QUrl(u"http://127.0.0.1:9/Ashvel.exe"_s);
        setup.folder = d.folder.file(u"Update"_s);
        setup.publicKey = QByteArray(32, '\0');
        return d.own(new Progress(setup));
    });
    row("exitpro", [](Desk& d) -> QWidget* {
        d.click(d.main(), "Command6");
        for (int i = 0; i < 200 && !visibleWindow<exitpro>(); ++i)
            QTest::qWait(10);
        return visibleWindow<exitpro>();
    });
    row("Frmbackup", [](Desk& d) -> QWidget* { return d.own(new Frmbackup(d.folder.path())); });
}

void TestWindowsOnScreen::look(QWidget* window, const QString& name)
{
    // The window as it comes up, and with its content scrolled to the far end.
    saveScreenshot(window, m_screen + u'-' + name);
    if (QScrollArea* area = FittedArea(window)) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        area->horizontalScrollBar()->setValue(area->layoutDirection() == Qt::RightToLeft
                ? area->horizontalScrollBar()->minimum()
                : area->horizontalScrollBar()->maximum());
        saveScreenshot(window, m_screen + u'-' + name + u"-end"_s);
        area->verticalScrollBar()->setValue(0);
    }
}

void TestWindowsOnScreen::everyButtonReachable()
{
    QFETCH(Opener, open);
    Desk desk;
    QWidget* window = open(desk);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(20); // the fitting done once the window is shown
    const QRect screen = window->screen()->availableGeometry();
    QVERIFY2(screen.contains(window->frameGeometry()),
        qPrintable(u"%1 %2x%3 at %4,%5"_s.arg(m_screen)
                       .arg(window->frameGeometry().width())
                       .arg(window->frameGeometry().height())
                       .arg(window->frameGeometry().x())
                       .arg(window->frameGeometry().y())));
    look(window, QString::fromLatin1(QTest::currentDataTag()));
    if (m_screen == u"1366x768"_s) {
        // Room enough: the window as designed, nothing scrolls.
        QVERIFY(!FittedArea(window));
        QCOMPARE(WindowPlacement::content(window), window);
    }
    QStringList covered;
    const QStringList unreachable = unreachableButtons(window, &covered);
    QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(u"\n"_s)));
    QVERIFY(!window->findChildren<QAbstractButton*>().isEmpty());
    for (const QString& c : covered)
        m_covered << QString::fromLatin1(QTest::currentDataTag()) + u": "_s + c;
}

void TestWindowsOnScreen::tabBringsEachControlIntoView()
{
    // The answer sheet is the tallest window: on the small screens it scrolls.
    Desk desk;
    auto* w = new Frmpas2;
    QVERIFY(w->load());
    desk.own(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTest::qWait(20);
    QScrollArea* area = FittedArea(w);
    if (m_screen == u"1366x768"_s) {
        QVERIFY(!area);
        return;
    }
    QVERIFY(area);
    QApplication::setActiveWindow(w);
    // A subject chosen, the ninety answer boxes are shown from the top of the window down.
    auto* code = w->findChild<QLineEdit*>(u"Text4"_s);
    QVERIFY(code);
    code->setText(u"15"_s);
    QTest::keyClick(code, Qt::Key_Return);
    QWidget* first = w->findChild<QWidget*>(u"Txt1_1"_s);
    QVERIFY(first && first->isVisible());
    area->verticalScrollBar()->setValue(0);
    first->setFocus();
    QStringList seen;
    bool scrolled = false;
    for (int press = 0; press < 120; ++press) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        const QRect inView = QRect(focus->mapTo(area->viewport(), QPoint(0, 0)), focus->size());
        QVERIFY2(area->viewport()->rect().contains(inView),
            qPrintable(
                u"%1 at %2,%3 after %4 presses"_s.arg(focus->objectName()).arg(inView.x()).arg(inView.y()).arg(press)));
        scrolled = scrolled || area->verticalScrollBar()->value() > 0;
        seen << focus->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // Tab went down to the last box at the foot of the window and the content followed.
    QVERIFY(scrolled);
    QVERIFY2(seen.contains(u"Txt1_90"_s), qPrintable(seen.join(u' ')));
}

void TestWindowsOnScreen::printedPictureIsTheWholeWindow()
{
    // What is printed of a profile is the window as designed, not the part in view.
    Desk desk;
    FrmkLID* scoring = desk.scoring();
    std::optional<ProfileInput> input;
    connect(scoring, &FrmkLID::rawProfileRequested, this, [&](const ProfileInput& in) { input = in; });
    desk.click(scoring, "prof2");
    QPointer<FrmNemudar1> shown = visibleWindow<FrmNemudar1>();
    QVERIFY(shown && input);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QTest::qWait(20);
    // The same window shown whole, as no screen would let it be.
    FrmNemudar1 unplaced(*input);
    unplaced.show();
    QVERIFY(QTest::qWaitForWindowExposed(&unplaced));
    QVERIFY(!FittedArea(&unplaced));
    const QImage printed = shown->captureForPrint();
    QCOMPARE(printed.size(), unplaced.size());
    const QImage whole = unplaced.captureForPrint();
    QCOMPARE(printed.format(), whole.format());
    QVERIFY(printed == whole);
}

void TestWindowsOnScreen::qtDialogsFit_data()
{
    QTest::addColumn<QtDialogOpener>("open");
    QTest::addColumn<QString>("kind"); // in the screenshot's name
    QTest::newRow("page set-up") << &OpenPageSetUp << u"page"_s;
    QTest::newRow("print") << &OpenPrintDialog << u"print"_s;
    QTest::newRow("file") << &OpenFileDialog << u"file"_s;
}

void TestWindowsOnScreen::qtDialogsFit()
{
    QFETCH(QtDialogOpener, open);
    QFETCH(QString, kind);
    // Opened over the print preview, as the program opens them.
    Desk desk;
    desk.dialogs.showPreviews = true;
    desk.click(desk.scoring(), "Command3");
    QPointer<PrintPreview> preview = visibleWindow<PrintPreview>();
    QVERIFY(preview);
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    bool looked = false;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        QWidget* dialog = QApplication::activeModalWidget();
        const auto done = qScopeGuard([dialog] { QMetaObject::invokeMethod(dialog, "reject"); });
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTest::qWait(20);
        QVERIFY2(dialog->screen()->availableGeometry().contains(dialog->frameGeometry()),
            qPrintable(u"%1x%2"_s.arg(dialog->frameGeometry().width()).arg(dialog->frameGeometry().height())));
        saveScreenshot(dialog, m_screen + u"-qt-"_s + kind);
        const QStringList unreachable = unreachableButtons(dialog);
        QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(u"\n"_s)));
        looked = true;
    });
    DialogSeam real;
    open(real, preview, desk);
    QVERIFY(looked);
    delete preview;
}

// Starts this program once for each screen.
class TestSmallScreens : public QObject {
    Q_OBJECT
private slots:
    void windowsOnEachScreen_data();
    void windowsOnEachScreen();

private:
    QString m_covered;
};

void TestSmallScreens::windowsOnEachScreen_data()
{
    QTest::addColumn<QString>("screen");
    for (const char* s : kScreens)
        QTest::newRow(s) << QString::fromLatin1(s);
}

void TestSmallScreens::windowsOnEachScreen()
{
    QFETCH(QString, screen);
    const QString report
        = QDir::temp().filePath(u"ashvel-covered-%1-%2.txt"_s.arg(screen).arg(QCoreApplication::applicationPid()));
    const auto removeReport = qScopeGuard([report] { QFile::remove(report); });
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), { u"-screen"_s, screen, u"-report"_s, report });
    QVERIFY(run.waitForFinished(240000));
    const QByteArray out = run.readAll();
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, out.constData());
    QFile f(report);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString covered = QString::fromUtf8(f.readAll());
    // The controls lying over others are the same on every screen: the scrolling
    // keeps the design's stacking.
    if (m_covered.isEmpty())
        m_covered = covered;
    else
        QCOMPARE(covered, m_covered);
}

int main(int argc, char** argv)
{
    // "-screen 960x540": the windows on a screen of that size. The offscreen screen is
    // chosen when the application starts, so each size runs in a process of its own.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const qsizetype at = args.indexOf(u"-screen"_s);
    if (at < 0 || at + 1 >= args.size()) {
        QApplication app(argc, argv);
        TestSmallScreens test;
        return QTest::qExec(&test, argc, argv);
    }
    const QString screen = args[at + 1];
    args.remove(at, 2);
    QString report;
    if (const qsizetype r = args.indexOf(u"-report"_s); r >= 0 && r + 1 < args.size()) {
        report = args[r + 1];
        args.remove(r, 2);
    }
    const QStringList wh = screen.split(u'x');
    const QJsonObject geometry { { u"name"_s, screen }, { u"x"_s, 0 }, { u"y"_s, 0 },
        { u"width"_s, wh.value(0).toInt() }, { u"height"_s, wh.value(1).toInt() }, { u"logicalDpi"_s, 96 },
        { u"logicalBaseDpi"_s, 96 }, { u"dpr"_s, 1 } };
    const QString config
        = QDir::temp().filePath(u"ashvel-screen-%1-%2.json"_s.arg(screen).arg(QCoreApplication::applicationPid()));
    {
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(config));
        f.write(QJsonDocument(QJsonObject { { u"screens"_s, QJsonArray { geometry } } }).toJson());
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    int code = 0;
    {
        std::vector<QByteArray> bytes;
        for (const QString& a : args)
            bytes.push_back(a.toLocal8Bit());
        std::vector<char*> rest;
        for (QByteArray& b : bytes)
            rest.push_back(b.data());
        int restCount = int(rest.size());
        rest.push_back(nullptr);
        QApplication app(restCount, rest.data());
        // As the program starts.
        Desktop::installQtTranslations();
        QApplication::setLayoutDirection(Qt::RightToLeft);
        InstallFontSubstitutions();
        QApplication::setFont(QFont(InstalledFamilies(u"B Nazanin"_s), 10));
        QApplication::setQuitOnLastWindowClosed(false);
        TestWindowsOnScreen test(screen, report);
        code = QTest::qExec(&test, restCount, rest.data());
    }
    QFile::remove(config);
    return code;
}

#include "tst_smallscreens.moc"
