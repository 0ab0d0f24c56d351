#include "ui/main/Frm1.h"

#include "data/Binding.h"
#include "data/ClinicStore.h"
#include "ui/common/Dialogs.h"
#include "core/ProgramFolder.h"
#include "data/RecordView.h"
#include "core/Settings.h"
#include "ui/main/ClinicPanel.h"
#include "ui/main/PanelKit.h"
#include "ui/main/QuestionEditor.h"
#include "ui/main/RegistrationPanel.h"
#include "ui/main/SettingsPanel.h"
#include "ui/main/ThemePanel.h"
#include "ui/common/Controls.h"
#include "ui/common/Skin.h"
#include "platform/SingleInstance.h"
#include "core/Twips.h"
#include "core/Version.h"
#include "ui/common/Notices.h"
#include "ui/common/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

using namespace Frm1Ui;

Frm1::Frm1(const UpdateSource& update, QWidget* parent)
    : QWidget(parent)
    , m_update(update)
{
    setObjectName(QStringLiteral("Frm1"));
    setWindowTitle(QString::fromLatin1(Program::Title));
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(Tw(10620), Tw(8265));
    setWindowFlags(
        Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setMouseTracking(true);

    Adodc1 = new RecordView(DbFile::Theme, Tables::Theme::name, this);
    Adodc41 = new RecordView(DbFile::Theme, Tables::Theme::name, this);
    Adodc2 = new RecordView(DbFile::Main, Tables::IDE::name, this);
    Adodc3 = new RecordView(DbFile::Main, Tables::Answer::name, this);
    Adodc4 = new RecordView(DbFile::Main, Tables::Answer::name, this);
    Adodc5 = new RecordView(DbFile::Main, Tables::IDE::name, this);
    Adodc6 = new RecordView(DbFile::Main, Tables::QU::name, this);

    SkinLabel10 = skinLabel(this, QStringLiteral("SkinLabel10"), u"ورژن نرم افزار شما"_s, TwRect(90, 1080, 2040, 375));
    SkinLabel9 = skinLabel(this, QStringLiteral("SkinLabel9"), QString(), TwRect(90, 1530, 2040, 375));
    SkinLabel9->setLayoutDirection(Qt::LeftToRight);
    SkinLabel1 = skinLabel(this, QStringLiteral("SkinLabel1"), QString(), TwRect(2400, 120, 5600, 500));
    SkinLabel1->setFont(Fonts::titr(14));
    SkinLabel2 = skinLabel(this, QStringLiteral("SkinLabel2"), QString(), TwRect(300, 7575, 9975, 615));
    SkinLabel2->hide();

    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(10000);
    Timer3->setSingleShot(true);
    connect(Timer3, &QTimer::timeout, this, &Frm1::CheckForUpdate);

    buildPanels();
    buildMenu();
    buildLinks();
    buildNotice();
    orderTabs();
}

Frm1::~Frm1() = default;

void Frm1::buildMenu()
{
    Frame7 = new QFrame(this);
    Frame7->setObjectName(QStringLiteral("Frame7"));
    Frame7->setGeometry(TwRect(8280, 540, 2235, 7020));
    Frame7->setFrameShape(QFrame::StyledPanel);
    Frame7->setMouseTracking(true);
    // The frame and its buttons are all filtered here: moves over a button bring up its hint, and
    // moves over the gaps between them clear it.
    Frame7->installEventFilter(this);

    struct Item {
        QPushButton** button;
        const char* name;
        const char16_t* caption;
    };
    const Item items[] = {
        { &Command1, "Command1", u"ثبت نام آزمودني" },
        { &Command2, "Command2", u"اجراي تست" },
        { &Command3, "Command3", u"کليد گذاري" },
        { &Command4, "Command4", u"نمايش کد آزمودني" },
        { &Command11, "Command11", u"معرفي پرسشنامه" },
        { &Command13, "Command13", u"پاسخنامه" },
        { &Command5, "Command5", u"فايل آزمودني" },
        { &Command9, "Command9", u"تنظيمات" },
        { &Command12, "Command12", u"درباره ما" },
        { &Command17, "Command17", u"بروز رساني" },
        { &Command6, "Command6", u"خروج" },
    };
    // Eleven buttons, 615 twips apart: the last starts at 180 + 10 * 615 = 6330 and ends at 6885,
    // inside the frame's 7020. A twelfth would not fit without changing these numbers.
    int top = 180;
    for (const Item& it : items) {
        auto* b = new QPushButton(QString::fromUtf16(it.caption), Frame7);
        b->setObjectName(QString::fromLatin1(it.name));
        b->setGeometry(TwRect(240, top, 1785, 555));
        b->setFont(Fonts::nazanin(12));
        b->setMouseTracking(true);
        b->installEventFilter(this);
        *it.button = b;
        // The button pointer is captured by value, since the table and its loop variable are gone
        // by the time of a click. openWindow then compares it with the members set just above.
        connect(b, &QPushButton::clicked, this, [this, b] { openWindow(b); });
        top += 615;
    }
    // Keyed by the button itself, as eventFilter receives it. A button with no entry here leaves
    // the hint line as it was.
    m_hints.insert(Command1,
        u" شما بايد هر آزمودني را ابتدا ثبت نام کرده و سپس روي دکمه اجراي تست کليک کرده و کد آزمودني را وارد کنيد"_s);
    m_hints.insert(Command2, u" جهت جواب دادن به سؤالها روي اين دکمه کليک کنيد و کد آزمودني مورد نظر را وارد کنيد "_s);
    m_hints.insert(Command3, u" جهت کليد گذاري روي اين دکمه کليک مي کنيد"_s);
    m_hints.insert(
        Command4, u" درصورتيکه کد آزمودني را فراموش کرده ايد با کليک بر روي  اين قسمت مي توانيد آن را بدست بياوريد"_s);
    m_hints.insert(
        Command9, u"با کليک بر روي اين دکمه شمامي توانيد:1- تم برنامه را عوض کنيد 2- نام و آدرس کلينيک را وارد کنيد"_s);

    Text3 = new QLineEdit(Frame7);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->hide();
}

void Frm1::buildLinks()
{
    CmdHelp = new QPushButton(QStringLiteral("Help"), this);
    CmdHelp->setObjectName(QStringLiteral("CmdHelp"));
    CmdHelp->setGeometry(TwRect(135, 135, 855, 855));
    CmdHelp->setToolTip(u"براي مشاهده اين قسمت بايد به اينترنت کانکت شويد"_s);
    connect(CmdHelp, &QPushButton::clicked, this,
        [this] { openUrl(QString::fromLatin1(Settings::WebHost) + QStringLiteral("/discussions.html")); });

    Command14 = new QPushButton(u"دانلود ليست نرم افزار "_s, this);
    Command14->setObjectName(QStringLiteral("Command14"));
    Command14->setGeometry(TwRect(810, 5805, 1875, 465));
    Command14->setFont(Fonts::nazanin(10));
    connect(Command14, &QPushButton::clicked, this,
        [this] { openUrl(QString::fromLatin1(Settings::WebHost) + QStringLiteral("/Soft/soft-list2.pdf")); });

    Cmandkanal = new QPushButton(u"عضويت در کانال"_s, this);
    Cmandkanal->setObjectName(QStringLiteral("Cmandkanal"));
    Cmandkanal->setGeometry(TwRect(2880, 5805, 1740, 465));
    Cmandkanal->setFont(Fonts::nazanin(10));
    connect(
        Cmandkanal, &QPushButton::clicked, this, [this] { openUrl(QString::fromLatin1(Settings::ChannelAddress)); });

    SkinLabel21 = skinLabel(this, QStringLiteral("SkinLabel21_10"),
        u"جهت اطلاع از بروزرساني نرم افزارها، در کانال تلگرام ما عضو شويد"_s + u' '
            + QString::fromLatin1(Settings::ChannelHandle),
        TwRect(720, 5400, 6300, 900));
    SkinLabel21->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // One line, so the channel's handle stays clear of the buttons below it.
    SkinLabel21->setWordWrap(false);
    SkinLabel21->setFont(Fonts::nazanin(9));
    // The label is 900 twips tall from 5400, so it reaches down to 6300 and overlaps the buttons
    // at 5805. Created after them, it would lie over them and take their clicks if it were not
    // lowered.
    SkinLabel21->lower();

    Picture1 = new QLabel(QStringLiteral("Ashvel"), this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(TwRect(720, 6285, 6270, 690));
    Picture1->setAlignment(Qt::AlignCenter);
    Picture1->setFrameShape(QFrame::Box);
    Picture1->setFont(Fonts::arial(16));
    Picture1->setCursor(Qt::PointingHandCursor);
    Picture1->setToolTip(u"جهت ورود به سايت کليک کنيد"_s);
    // A plain label has no clicked signal, so eventFilter watches for the mouse release.
    Picture1->installEventFilter(this);
}

void Frm1::buildNotice()
{
    Frame3 = new QFrame(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame3->setFrameShape(QFrame::Box);
    // A child frame is otherwise transparent, and the controls beneath would show through the
    // notice.
    Frame3->setAutoFillBackground(true);
    Frame3->setLayoutDirection(Qt::RightToLeft);
    skinLabel(Frame3, QStringLiteral("SkinLabel14"), u"آپديت جديد نرم افزار"_s, TwRect(1005, 150, 3345, 450));
    skinLabel(Frame3, QStringLiteral("SkinLabel13"),
        u"ورژن جديد نرم افزار بر روي سايت قرار گرفته است جهت آپديت، روي دكمه بروزرساني كليك كنيد"_s,
        TwRect(405, 795, 4575, 1260));
    skinLabel(
        Frame3, QStringLiteral("SkinLabel8"), u"قبل از بروزرساني حتما بكاپ بگيريد"_s, TwRect(525, 2100, 4305, 615));
    Command20 = new QPushButton(u"بستن"_s, Frame3);
    Command20->setObjectName(QStringLiteral("Command20"));
    Command20->setGeometry(TwRect(1905, 2880, 1785, 525));
    Command20->setFont(Fonts::nazanin(12));
    connect(Command20, &QPushButton::clicked, Frame3, &QWidget::hide);
    Frame3->hide();
}

void Frm1::buildPanels()
{
    // The panels are built when first opened, so the first paint does not wait for them.
    // Until the clinic panel is built, the heading follows the stored clinic name.
    auto showClinicName = [this] {
        if (!Frame9)
            SkinLabel1->setText(Adodc1->value(Tables::Theme::Name));
    };
    connect(Adodc1, &RecordView::currentChanged, this, showClinicName);
    connect(Adodc1, &RecordView::valueChanged, this, showClinicName);

    Txtmosh = Controls::multiLineBox(this, QStringLiteral("Txtmosh"));
    Txtmosh->hide();
}

// A late panel is built apart and then put in the window (built inside the skinned
// window, its boxes would not take the panel's bold font), and stacked where it stood
// when all were built together: among panels, menu and notice nothing moves.
void Frm1::placeLatePanel(QWidget* panel)
{
    // Beside the others, also where a small screen makes the window scroll.
    panel->setParent(WindowPlacement::content(this));
    orderTabs();
    const QWidget* order[] = { Frame10, Frame8, Frame6, Frame9, Frame1, Txtmosh };
    bool after = false;
    for (const QWidget* w : order) {
        if (after && w) {
            panel->stackUnder(const_cast<QWidget*>(w));
            return;
        }
        after = after || w == panel;
    }
}

namespace {
// The controls inside a panel in the order its own Tab visits them.
QList<QWidget*> tabChainOf(QWidget* panel)
{
    QList<QWidget*> chain;
    for (QWidget* w = panel->nextInFocusChain(); w != panel; w = w->nextInFocusChain())
        if (panel->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            chain << w;
    return chain;
}
}

// The menu on the right first, then the help button at the top of the left-hand
// side, the open panels below it top to bottom, the two links right to left and the
// notice.
void Frm1::orderTabs()
{
    QList<QWidget*> order { Command1, Command2, Command3, Command4, Command11, Command13, Command5, Command9, Command12,
        Command17, Command6, CmdHelp };
    // The settings panel stands lowest, below the theme panel and the editor it opens.
    for (QWidget* panel : std::initializer_list<QWidget*> { Frame10, Frame1, Frame6, Frame9, Frame8 }) {
        if (panel && panel->parentWidget() == this)
            order << tabChainOf(panel);
    }
    order << Cmandkanal << Command14 << Command20;
    Controls::setTabOrder(order);
}

RegistrationPanel* Frm1::registrationPanel()
{
    // Built without a parent, placed, connected and then bound, once; later calls return the same
    // panel with its bindings intact. The other accessors follow the same pattern.
    if (!Frame10) {
        Frame10 = new RegistrationPanel(Adodc2, Adodc3, Adodc5, nullptr);
        placeLatePanel(Frame10);
        connect(Frame10, &RegistrationPanel::finished, this, &Frm1::HidePanels);
        Frame10->bind();
    }
    return Frame10;
}

SettingsPanel* Frm1::settingsPanel()
{
    if (!Frame8) {
        Frame8 = new SettingsPanel(Adodc1, Adodc41, nullptr);
        placeLatePanel(Frame8);
        connect(Frame8, &SettingsPanel::themeRequested, this, &Frm1::openTheme);
        connect(Frame8, &SettingsPanel::clinicRequested, this, &Frm1::openClinic);
        connect(Frame8, &SettingsPanel::editorRequested, this, &Frm1::openEditor);
        connect(Frame8, &SettingsPanel::logoRequested, this, &Frm1::chooseLogo);
        connect(Frame8, &SettingsPanel::closeRequested, this, &Frm1::HidePanels);
        Frame8->bind();
        // Hands over the picture bytes kept since load, or since the last LoadSavedLogo, which
        // could not reach a panel that did not exist yet.
        Frame8->showSavedLogo(m_savedLogo);
    }
    return Frame8;
}

ThemePanel* Frm1::themePanel()
{
    if (!Frame6) {
        Frame6 = new ThemePanel(nullptr);
        placeLatePanel(Frame6);
        // Keeps the number current, so that the next openTheme starts from the latest choice and
        // not from the one applied at load.
        connect(Frame6, &ThemePanel::skinNumberChanged, this, [this](const QString& n) { SkinNumber = n; });
    }
    return Frame6;
}

ClinicPanel* Frm1::clinicPanel()
{
    if (!Frame9) {
        Frame9 = new ClinicPanel(Adodc1, nullptr);
        placeLatePanel(Frame9);
        // The heading always shows the clinic name as it stands in the box.
        connect(Frame9, &ClinicPanel::clinicNameChanged, SkinLabel1, &QLabel::setText);
        connect(Frame9, &ClinicPanel::saved, this, &Frm1::BuildContactLines);
        // Binding comes after the connections, so a name it puts in the box also reaches the
        // heading, which no longer follows Adodc1 directly.
        Frame9->bind();
    }
    return Frame9;
}

QuestionEditor* Frm1::questionEditor()
{
    if (!Frame1) {
        Frame1 = new QuestionEditor(Adodc6, nullptr);
        placeLatePanel(Frame1);
        Frame1->bind();
        Frame1->setGeometry(TwRect(1080, 720, 7155, 3180));
    }
    return Frame1;
}

void Frm1::openRegistration()
{
    HidePanels();
    registrationPanel()->open();
    // Disabled only after HidePanels, which enables it again. The panel's finished signal also
    // leads to HidePanels, so the button comes back when registration ends.
    Command1->setEnabled(false);
}

void Frm1::openSettings()
{
    HidePanels();
    settingsPanel()->open();
}

void Frm1::openTheme()
{
    HidePanels();
    // HidePanels has just hidden the settings panel too, so it is brought back first and the theme
    // panel opens after it.
    settingsPanel()->showOnTop();
    themePanel()->open(SkinNumber);
}

void Frm1::openClinic()
{
    HidePanels();
    if (Frame8)
        Frame8->hide();
    clinicPanel()->open();
}

void Frm1::openEditor()
{
    HidePanels();
    QuestionEditor* editor = questionEditor();
    editor->show();
    settingsPanel()->showOnTop();
    editor->open();
}

void Frm1::chooseLogo()
{
    HidePanels();
    // The accessor guarantees that Frame8 exists before it is used directly below.
    settingsPanel()->showOnTop();
    Frame8->chooseLogo();
}

// Before the settings panel is built the saved bytes are decoded on each call; afterwards the
// panel's own picture is the one returned.
QPixmap Frm1::logo() const { return Frame8 ? Frame8->logo() : SettingsPanel::pictureOf(m_savedLogo); }

// The stored clinic row, as every print reads it (an unreadable row reads empty).
static ClinicDetails StoredClinic()
{
    ClinicDetails clinic;
    QString error;
    ClinicStore::read(&clinic, &error);
    return clinic;
}

bool Frm1::load()
{
    // Checked before anything else, so a second copy stops before it applies a skin or reads a
    // database.
    if (SingleInstance::anotherIsRunning()) {
        Dialogs::message(this, u"برنامه در حال اجراست"_s, QStringLiteral("Warnnig"), QMessageBox::Information);
        return false;
    }
    SkinNumber = Skin::ApplySavedSkin(this);
    WindowPlacement::place(this, QPoint(Tw(2340), Tw(765)));
    SkinLabel9->setText(Program::VersionText());

    // The first view that fails ends the load with its own error. The update timer has not been
    // started by then, so a failed load makes no network check.
    for (RecordView* v : { Adodc1, Adodc41, Adodc2, Adodc3, Adodc4, Adodc5, Adodc6 }) {
        if (!v->Refresh()) {
            Notices::failure(this, v->lastError());
            return false;
        }
    }

    Timer3->start();
    // Marks an ordinary exit as the default; only closeForOtherWindow changes it to "1".
    Text3->setText(QStringLiteral("2"));
    Frame3->setGeometry(TwRect(2520, 780, 5340, 3795));
    // One read of the stored clinic: the contact lines, and the logo the settings
    // panel decodes once it is opened.
    const ClinicDetails clinic = StoredClinic();
    m_savedLogo = clinic.logo;
    Txtmosh->setPlainText(clinic.contactBlock());
    m_loaded = true;
    return true;
}

void Frm1::LoadSavedLogo()
{
    // Refreshes the kept bytes even when no settings panel exists; the accessor passes them on
    // when it builds one.
    m_savedLogo = StoredClinic().logo;
    if (Frame8)
        Frame8->showSavedLogo(m_savedLogo);
}

void Frm1::BuildContactLines() { Txtmosh->setPlainText(StoredClinic().contactBlock()); }

void Frm1::HidePanels()
{
    // Unsaved question text is dealt with first, before the editor is hidden and the views are
    // read again.
    if (Frame1)
        Frame1->settleUnsavedText();
    for (QWidget* f : { static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame6), static_cast<QWidget*>(Frame10),
             static_cast<QWidget*>(Frame8), static_cast<QWidget*>(Frame9) })
        if (f)
            f->hide();
    Command1->setEnabled(true);
    // Clinic details typed and not saved are dropped, so a later click of the
    // logo flag cannot store them unasked.
    if (Adodc1->hasPendingChange())
        Adodc1->Refresh();
    // With no registered subject in the view there is nothing to reread. Otherwise all three are
    // refreshed together, so the row checks in openWindow work on current data.
    if (Adodc2->holdsRow()) {
        Adodc2->Refresh();
        Adodc3->Refresh();
        Adodc4->Refresh();
    }
}

void Frm1::openWindow(QPushButton* b)
{
    if (b == Command1) {
        openRegistration();
    } else if (b == Command2) {
        // The row check comes before HidePanels, so a click that cannot go ahead leaves the open
        // panel alone. Commands 2 and 4 need a row in Answer, Command3 one in IDE.
        if (!Adodc3->holdsRow())
            return;
        HidePanels();
        emit testRequested();
    } else if (b == Command3) {
        if (!Adodc2->holdsRow())
            return;
        HidePanels();
        emit scoringRequested();
    } else if (b == Command4) {
        if (!Adodc3->holdsRow())
            return;
        HidePanels();
        // The subject file's opener unloads this window once the file is shown.
        emit subjectFileRequested();
    } else if (b == Command11) {
        emit introductionRequested();
    } else if (b == Command13) {
        emit answerSheetRequested();
    } else if (b == Command5) {
        HidePanels();
        emit excelRequested();
    } else if (b == Command9) {
        openSettings();
    } else if (b == Command12) {
        HidePanels();
        emit aboutRequested();
    } else if (b == Command17) {
        emit updateRequested();
    } else if (b == Command6) {
        // Leads into closeEvent, where the exit confirmation is requested.
        close();
    }
}

void Frm1::closeForOtherWindow()
{
    // Set before close, because closeEvent runs inside that call and reads the flag there.
    Text3->setText(QStringLiteral("1"));
    close();
}

void Frm1::closeEvent(QCloseEvent* event)
{
    // The unload: never cancelled, but an unsaved item text is asked about first.
    if (Frame1)
        Frame1->settleUnsavedText();
    event->accept();
    // Stopped on both ways out, so a window closed within its first ten seconds does not start an
    // update check afterwards.
    Timer3->stop();
    Adodc2->Refresh();
    if (Text3->text().trimmed() == QStringLiteral("1"))
        return;
    // Reached only on a real exit. A window replaced by another has returned above with its panels
    // untouched and no confirmation requested.
    HidePanels();
    Adodc2->Refresh();
    emit exitConfirmationRequested();
}

void Frm1::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Goes through the exit button, so Escape and a click share one route.
        Command6->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Frm1::showHint(const QString& text)
{
    SkinLabel2->show();
    SkinLabel2->setText(text);
}

void Frm1::hideHint()
{
    SkinLabel2->setText(QString());
    SkinLabel2->hide();
}

void Frm1::mouseMoveEvent(QMouseEvent* event)
{
    // Moves that children pass up are not over the window's own background.
    if (!childAt(event->position().toPoint()))
        hideHint();
    QWidget::mouseMoveEvent(event);
}

bool Frm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        // Buttons pass moves they don't use up to the frame. Without the childAt test, the move
        // that shows a button's hint would clear it again at once.
        if (watched == Frame7) {
            if (!Frame7->childAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
                hideHint();
        } else if (m_hints.contains(watched))
            showHint(m_hints.value(watched));
    } else if (watched == Picture1 && event->type() == QEvent::MouseButtonRelease) {
        openUrl(QString::fromLatin1(Settings::WebHost) + u'/');
        openUrl(QString::fromLatin1(Settings::ShopHost) + u'/');
        // The release is consumed here, whereas moves fall through to the base class so that
        // normal handling goes on.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Frm1::openUrl(const QString& address) { Dialogs::openUrl(QUrl(address)); }

void Frm1::CheckForUpdate()
{
    // This can also be called directly; stopping the timer keeps a pending timeout from starting a
    // second check.
    Timer3->stop();
    auto* check = new UpdateCheck(m_update, Settings::UpdateTimeoutMs, this);
    // Connected before start, so even an immediate result is received. Every result other than
    // Newer is reported as false and shows no notice.
    connect(check, &UpdateCheck::finished, this, [this, check](UpdateCheck::Result result) {
        const bool newer = result == UpdateCheck::Result::Newer;
        if (newer)
            Frame3->show();
        // The check is still emitting its own signal at this point, so it is deleted later from
        // the event loop and not on the spot.
        check->deleteLater();
        emit updateCheckDone(newer);
    });
    check->start();
}
