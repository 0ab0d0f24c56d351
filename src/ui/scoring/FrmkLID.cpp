#include "ui/scoring/FrmkLID.h"
#include "services/Registration.h"

#include "ui/common/AskSubjectCode.h"
#include "data/Binding.h"
#include "ui/common/Dialogs.h"
#include "core/IdentityLine.h"
#include "core/NormGroup.h"
#include "data/RecordView.h"
#include "ui/common/Skin.h"
#include "core/Twips.h"
#include "ui/common/Controls.h"
#include "ui/common/Notices.h"
#include "ui/common/WindowPlacement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {
// Places a child by its distance from the parent's right edge, so the panels read
// right to left.
void placeRtl(QWidget* w, int right, int top, int width, int height)
{
    // The parent's width is read once, so the parent must have its size before this call and a
    // later resize does not move the child. In a parent 600 wide, right 10 and width 72 give x
    // 518.
    const int parentWidth = w->parentWidget()->width();
    w->setGeometry(parentWidth - right - width, top, width, height);
}

QLineEdit* box(QWidget* parent, const QString& name)
{
    QLineEdit* e = Controls::lineEdit(parent, name);
    e->setFont(Fonts::nazanin(10));
    e->setAlignment(Qt::AlignCenter);
    return e;
}

using Controls::hiddenBox;

QLabel* skinLabel(QWidget* parent, const QString& name, const QString& text, QWidget* buddy)
{
    QLabel* l = Controls::skinLabel(parent, name, text, Fonts::nazanin(10));
    // Stored in logical order with the colon first: shown left to right it stands at
    // the end of the caption, next to its box.
    l->setLayoutDirection(Qt::LeftToRight);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    return Controls::button(parent, name, caption, Fonts::nazanin(10));
}

// A run that stored nothing: the subject was not found, or the database refused.
void showStoreFailure(QWidget* owner, const QString& error)
{
    // The two cases are told apart by the error text itself, so a run must report an unknown code
    // with exactly this notice. That text is shown alone; other errors become the detail under a
    // general message.
    if (error == CodeNotRegisteredNotice())
        Notices::failure(owner, error);
    else
        Notices::failure(owner, Notices::resultsNotStored(), error);
}

// The prompt is the same for a single subject and for a pair; only the title differs, and
// kTitleEnd closes it after the part that says which code is wanted.
const QString kPrompt = QStringLiteral(" Enter Number ");
const QString kTitleEnd = QStringLiteral(u"را وارد کنيد");
}

FrmkLID::FrmkLID(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmkLID"));
    setWindowTitle(QStringLiteral(u"کليد گذاري"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint);
    // The size is fixed because the children are placed once, by numbers worked out from their
    // parents' widths, and no layout would move them.
    setFixedSize(Tw(9960), Tw(6090));

    // Some tables have more than one view so that groups of boxes stay apart: the identity boxes
    // are bound to Adodc3 and the result boxes to Adodc5, though both read IDE. All of them have
    // the window as parent, so Qt deletes them with it.
    Adodc1 = new RecordView(DbFile::Theme, Tables::Theme::name, this);
    Adodc2 = new RecordView(DbFile::Main, Tables::Answer::name, this);
    Adodc3 = new RecordView(DbFile::Main, Tables::IDE::name, this);
    Adodc4 = new RecordView(DbFile::Main, Tables::Answer::name, this);
    Adodc5 = new RecordView(DbFile::Main, Tables::IDE::name, this);
    Adodc6 = new RecordView(DbFile::Main, Tables::IDE::name, this);
    Adodc7 = new RecordView(DbFile::ThemeB, Tables::TIDE::name, this);
    Adodc9 = new RecordView(DbFile::ThemeB, Tables::RIDE::name, this);
    Adodc10 = new RecordView(DbFile::ThemeB, Tables::SUMIDE::name, this);
    m_run = new ScoringRun(this);

    // Frame2 is built last and so starts above the other panels. The help button's handler is
    // connected before Frame2 exists, which works because the member is read only at the click.
    buildIdentityPanel();
    buildButtonRow();
    buildResultsPanel();
    buildHelpPanel();
}

FrmkLID::~FrmkLID() = default;

void FrmkLID::buildIdentityPanel()
{
    Frame5 = new QGroupBox(this);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    Frame5->setGeometry(TwRect(210, 345, 9495, 2115));

    Text15 = box(Frame5, QStringLiteral("Text15"));
    Text15->setReadOnly(true);
    Text3_3 = box(Frame5, QStringLiteral("Text3_3"));
    Text12 = box(Frame5, QStringLiteral("Text12"));
    Combo2 = new QComboBox(Frame5);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setFont(Fonts::nazanin(10));
    Combo2->addItems({ MaleText(), FemaleText() });
    // A combo box selects its first item when items are added; -1 leaves it blank until a record
    // or the user supplies the sex.
    Combo2->setCurrentIndex(-1);
    Combo2->setToolTip(QStringLiteral(u"جنسيت را انتخاب كنيد"));
    Text6 = box(Frame5, QStringLiteral("Text6"));
    Text6->setMaxLength(3);
    Text11 = box(Frame5, QStringLiteral("Text11"));
    Text7 = box(Frame5, QStringLiteral("Text7"));
    Text8 = box(Frame5, QStringLiteral("Text8"));
    Text9 = box(Frame5, QStringLiteral("Text9"));
    // Text10, not Combo2, is the box bound to the sex field. A record's text reaches the list
    // through textChanged, and a choice in the list is written back into Text10.
    Text10 = hiddenBox(Frame5, QStringLiteral("Text10"));
    Text14 = hiddenBox(Frame5, QStringLiteral("Text14"));
    Text13 = hiddenBox(Frame5, QStringLiteral("Text13"));
    Text16 = hiddenBox(Frame5, QStringLiteral("Text16"));

    struct Cell {
        const char* label;
        const char16_t* caption;
        QWidget* box;
        int labelWidth;
        int boxWidth;
    };
    const int gap = 6;
    // Lays one row from the right edge inwards, each label followed by its box. In the first row
    // the label starts at 10 and is 72 wide, its box starts at 84 and is 50 wide, and the next
    // label starts at 140.
    auto line = [&](const QList<Cell>& cells, int top) {
        int right = 10;
        for (const Cell& c : cells) {
            QLabel* l = skinLabel(Frame5, QString::fromLatin1(c.label), QString::fromUtf16(c.caption), c.box);
            placeRtl(l, right, top, c.labelWidth, 26);
            right += c.labelWidth + 2;
            placeRtl(c.box, right, top, c.boxWidth, 26);
            right += c.boxWidth + gap;
        }
    };
    line({ { "SkinLabel1", u":کد آزمودني", Text15, 72, 50 }, { "SkinLabel2", u" :نام", Text3_3, 30, 84 },
             { "SkinLabel3", u" :نام خانوادگي", Text12, 80, 94 }, { "SkinLabel4", u" :جنس", Combo2, 34, 64 },
             { "SkinLabel5", u" :سن", Text6, 28, 44 } },
        24);
    line({ { "SkinLabel6", u" :وضعيت تاهل", Text11, 72, 80 }, { "SkinLabel7", u" :ميزان تحصيلات", Text7, 90, 90 },
             { "SkinLabel8", u" :تاريخ", Text8, 40, 84 }, { "SkinLabel9", u" :ساعت", Text9, 40, 62 } },
        62);

    Cmdsave = button(Frame5, QStringLiteral("Cmdsave"), QStringLiteral(u"ذخيره تغييرات"));
    placeRtl(Cmdsave, (Frame5->width() - 120) / 2, 100, 120, 32);

    // The list shows the subject's sex; a text not in the list leaves it as it was.
    connect(Text10, &QLineEdit::textChanged, this, [this](const QString& text) {
        const int i = Combo2->findText(text);
        if (i >= 0)
            Combo2->setCurrentIndex(i);
    });
    // activated fires only for a choice made by the user, so the setCurrentIndex call above does
    // not come back through here.
    connect(Combo2, &QComboBox::activated, this, [this] { Text10->setText(Combo2->currentText()); });
    connect(Cmdsave, &QPushButton::clicked, this, &FrmkLID::Cmdsave_Click);

    // Both this panel and Frame3 stay hidden until askCode gets a registered code.
    Frame5->hide();
}

void FrmkLID::buildButtonRow()
{
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(TwRect(210, 2460, 9495, 1155));

    Lblaz1 = new QLabel(QStringLiteral("Label1"), Frame1);
    Lblaz1->setObjectName(QStringLiteral("Lblaz1"));
    Lblaz2 = new QLabel(QStringLiteral("Label1"), Frame1);
    Lblaz2->setObjectName(QStringLiteral("Lblaz2"));

    Command1 = button(Frame1, QStringLiteral("Command1"), QStringLiteral(u"انتخاب آزمودني"));
    prof2 = button(Frame1, QStringLiteral("prof2"), QStringLiteral(u"مشاهده پروفايل "));
    Cmdzooj = button(Frame1, QStringLiteral("Cmdzooj"), QStringLiteral(u"پروفايل زوجي"));
    Command3 = button(Frame1, QStringLiteral("Command3"), QStringLiteral(u"پرينت کلي"));
    Command2 = button(Frame1, QStringLiteral("Command2"), QStringLiteral(u"راهنما"));
    Command4 = button(Frame1, QStringLiteral("Command4"), QStringLiteral(u" خروج"));
    const int width = 96, gap = 7, top = 22, height = 36;
    // Each button moves the offset by 103, so the six stand at 12, 115, 218, 321, 424 and 527 from
    // the right edge, in the order of the list.
    int right = 12;
    for (QPushButton* b : { Command1, prof2, Cmdzooj, Command3, Command2, Command4 }) {
        placeRtl(b, right, top, width, height);
        right += width + gap;
    }
    // The two code labels lie under the pair button.
    Lblaz1->setGeometry(Cmdzooj->x() + 4, top + 4, 40, 14);
    Lblaz2->setGeometry(Cmdzooj->x() + 48, top + 4, 40, 14);
    // Lowering puts the labels behind their siblings, so the button covers them while they still
    // hold the codes that pairSubject writes.
    Lblaz1->lower();
    Lblaz2->lower();

    prof = button(Frame1, QStringLiteral("prof"), QStringLiteral(u"پروفايل 2"));
    placeRtl(prof, right, top, width, height);
    prof->hide();
    Command6 = button(Frame1, QStringLiteral("Command6"), QStringLiteral(u"پرينت آزمودني انتخاب شده"));
    Command6->hide();
    Text5 = hiddenBox(Frame1, QStringLiteral("Text5"));

    connect(Command1, &QPushButton::clicked, this, &FrmkLID::Command1_Click);
    connect(Cmdzooj, &QPushButton::clicked, this, &FrmkLID::Cmdzooj_Click);
    connect(prof2, &QPushButton::clicked, this, &FrmkLID::prof2_Click);
    connect(prof, &QPushButton::clicked, this, &FrmkLID::prof_Click);
    // The click is passed straight on as a signal: the window does not print the list itself,
    // whoever listens does.
    connect(Command3, &QPushButton::clicked, this, &FrmkLID::printAllRequested);
    // The panel overlaps the others, so it is raised as well as shown.
    connect(Command2, &QPushButton::clicked, this, [this] {
        Frame2->show();
        Frame2->raise();
    });
    // Leaving by the button goes through closeEvent like any other close, so closed is emitted
    // here too.
    connect(Command4, &QPushButton::clicked, this, &QWidget::close);
}

void FrmkLID::buildResultsPanel()
{
    Frame3 = new QGroupBox(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame3->setGeometry(TwRect(225, 3600, 9495, 2280));

    // Holds the address of the member pointer, because the loop below both creates the box and
    // stores it in the member. A new result needs a row here and a binding in load.
    struct Result {
        QLineEdit** box;
        const char* name;
        const char* caption;
    };
    const Result first[] = {
        { &SOM, "SOM", "SOM" },
        { &OC, "OC", "O_C" },
        { &txtINT, "txtINT", "INT" },
        { &DEP, "DEP", "DEP" },
        { &ANX1, "ANX1", "ANX" },
        { &HOS1, "HOS1", "HOS" },
        { &PHOB1, "PHOB1", "PHOB" },
        { &PAR1, "PAR1", "PAR" },
        { &PYS, "PYS", "PSY" },
        { &Txtoth, "Txtoth", "Other" },
    };
    int right = 12, index = 1;
    const int cell = 58, gap = 3;
    for (const Result& r : first) {
        *r.box = box(Frame3, QString::fromLatin1(r.name));
        (*r.box)->setReadOnly(*r.box != SOM);
        // The index is padded to two digits, giving SkinLabel101 to SkinLabel110, which keeps
        // these names apart from the identity panel's SkinLabel1 to SkinLabel9.
        QLabel* l = skinLabel(Frame3, QStringLiteral("SkinLabel1%1").arg(index++, 2, 10, QLatin1Char('0')),
            QString::fromLatin1(r.caption), *r.box);
        l->setAlignment(Qt::AlignCenter);
        placeRtl(l, right, 20, cell, 22);
        placeRtl(*r.box, right, 44, cell, 26);
        right += cell + gap;
    }

    TxtR[0] = box(Frame3, QStringLiteral("TxtR_0"));
    TxtR[0]->setReadOnly(true);
    TxtR[0]->setMaxLength(4);
    TextPSDI = box(Frame3, QStringLiteral("TextPSDI"));
    TextPST = box(Frame3, QStringLiteral("TextPST"));
    TextGSI = box(Frame3, QStringLiteral("TextGSI"));
    // These boxes already exist, so the row holds the pointer itself. TxtR[0] has to be created
    // before this table is filled, since its value is copied.
    struct Second {
        QLineEdit* box;
        const char* name;
        const char16_t* caption;
        int labelWidth;
    };
    const Second second[] = {
        { TxtR[0], "SkinLabel21", u":تعداد سوالات بدون پاسخ", 150 },
        { TextPSDI, "SkinLabel22", u"PSDI", 40 },
        { TextPST, "SkinLabel23", u"PST", 34 },
        { TextGSI, "SkinLabel24", u"GSI", 34 },
    };
    right = 12;
    // Label widths differ here, so the offset follows each one: the first label starts at 12, its
    // box at 12 + 150 + 3 = 165, and the next label at 165 + 58 + 18 = 241.
    for (const Second& s : second) {
        s.box->setReadOnly(true);
        QLabel* l = skinLabel(Frame3, QString::fromLatin1(s.name), QString::fromUtf16(s.caption), s.box);
        placeRtl(l, right, 92, s.labelWidth, 26);
        right += s.labelWidth + 3;
        placeRtl(s.box, right, 92, 58, 26);
        right += 58 + 18;
    }

    for (int i = 0; i <= 12; ++i)
        TxtT[size_t(i)] = hiddenBox(Frame3, QStringLiteral("TxtT_%1").arg(i));
    // Starts at 1 because TxtR[0] is the visible box made above; creating it again here would lose
    // the one on the panel.
    for (int i = 1; i <= 9; ++i) {
        TxtR[size_t(i)] = hiddenBox(Frame3, QStringLiteral("TxtR_%1").arg(i));
        TxtS[size_t(i)] = hiddenBox(Frame3, QStringLiteral("TxtS_%1").arg(i));
    }
    // The index is the answer item's number, 1 to 90, and load binds box i to item i, so the two
    // loops must keep the same range.
    for (int i = 1; i <= 90; ++i) {
        Txt3[size_t(i)] = hiddenBox(Frame3, QStringLiteral("Txt3_%1").arg(i));
        Txt3[size_t(i)]->setReadOnly(true);
    }
    Text4 = hiddenBox(Frame3, QStringLiteral("Text4"));
    Text2 = hiddenBox(Frame3, QStringLiteral("Text2"));
    TextN = hiddenBox(this, QStringLiteral("TextN"));
    TextN1 = hiddenBox(this, QStringLiteral("TextN1"));
    TextN2 = hiddenBox(this, QStringLiteral("TextN2"));
    Txtid1 = hiddenBox(this, QStringLiteral("Txtid1"));
    Txtid1->setAlignment(Qt::AlignRight);

    Frame3->hide();
}

void FrmkLID::buildHelpPanel()
{
    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setAutoFillBackground(true);
    Text21 = Controls::multiLineBox(Frame2, QStringLiteral("Text21"));
    Text21->setAccessibleName(QStringLiteral(u"راهنما"));
    Text21->setReadOnly(true);
    Text21->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text21->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text21->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont f = Fonts::nazanin(18);
    Text21->setFont(f);
    Text21->setStyleSheet(QStringLiteral("color: #00C000;"));
    const char16_t* lines[] = {
        u"در اين قسمت از نرم افزار ابتدا روي انتخاب آزمودني ",
        u"کليک کرده سپس کد آزمودني را وارد کنيد و دکمه ",
        u"اينتر را فشار دهيد نتيجه آزمون نمايش داده و ذخيره ",
        u"خواهد شد دو نمونه پروفايل براي اين آزمون وجود دارد ",
        u"بنابر انتخاب خودتان يكي را كليك كرده تا پروفايل ",
        u"نمايش داده شود و در صورتيکه تمايل به پرينت نتيجه ",
        u"آزمون کل آزمودنيها را داريد روي دکمه پرينت کل ",
        u"آزمودنيها کليک کنيد",
    };
    QString text;
    for (const char16_t* l : lines)
        text += QString::fromUtf16(l) + u'\n';
    Text21->setPlainText(text);
    QTextOption option = Text21->document()->defaultTextOption();
    option.setAlignment(Qt::AlignRight);
    Text21->document()->setDefaultTextOption(option);
    Command7 = button(Frame2, QStringLiteral("Command7"), QStringLiteral(u"خروج"));
    connect(Command7, &QPushButton::clicked, Frame2, &QWidget::hide);
    Frame2->hide();
    Controls::coverWhileShown(Frame2);
}

// Call after construction and before any scoring. The views are opened first and the boxes bound
// afterwards, so a false return, given at the first view that cannot be read, leaves no box bound.
bool FrmkLID::load()
{
    WindowPlacement::place(this, QPoint(Tw(2340), Tw(765)));
    SkinNumber = Skin::ApplySavedSkin(this);

    for (RecordView* v : { Adodc1, Adodc2, Adodc3, Adodc5, Adodc6, Adodc7, Adodc9, Adodc10 }) {
        if (!v->Refresh()) {
            Notices::failure(this, v->lastError());
            return false;
        }
    }
    Binding::bind(Text13, Adodc1, Tables::Theme::Name);
    Binding::bind(Text16, Adodc1, Tables::Theme::Adress);
    for (int i = 1; i <= 90; ++i)
        Binding::bind(Txt3[size_t(i)], Adodc2, Tables::Answer::item(i));
    // Adodc3 serves three uses: it fills these boxes, it is handed to the code prompt in askCode,
    // and it is what Cmdsave_Click commits. A box added here therefore becomes part of what is
    // saved.
    const std::pair<QLineEdit*, QLatin1String> identity[] = {
        { Text15, Tables::Code },
        { Text3_3, Tables::IDE::FName },
        { Text12, Tables::IDE::LName },
        { Text6, Tables::IDE::Sen },
        { Text10, Tables::IDE::Jens },
        { Text11, Tables::IDE::Taahol },
        { Text7, Tables::IDE::Tahsil },
        { Text8, Tables::IDE::Date },
        { Text9, Tables::IDE::Time },
        { Text14, Tables::IDE::Group },
    };
    for (const auto& [b, field] : identity)
        Binding::bind(b, Adodc3, field);
    const std::pair<QLineEdit*, QLatin1String> results[] = {
        { SOM, Tables::IDE::SOM },
        { OC, Tables::IDE::OC },
        { txtINT, Tables::IDE::INT },
        { DEP, Tables::IDE::DEP },
        { ANX1, Tables::IDE::ANX },
        { HOS1, Tables::IDE::HOS },
        { PHOB1, Tables::IDE::PHOB },
        { PAR1, Tables::IDE::PAR },
        { PYS, Tables::IDE::PYS },
        { TextGSI, Tables::IDE::GSI },
        { TextPST, Tables::IDE::PST },
        { TextPSDI, Tables::IDE::PSDI },
    };
    for (const auto& [b, field] : results)
        Binding::bind(b, Adodc5, field);
    Binding::bind(TxtT[0], Adodc7, Tables::TIDE::Other);
    // Each lookup names both its field and its TxtT index, so the pairing is kept in NormLookups
    // and not repeated here.
    for (const NormLookup& l : NormLookups())
        Binding::bind(TxtT[size_t(l.txtT)], Adodc7, l.field);
    Binding::bind(TxtR[0], Adodc7, Tables::TIDE::Bedoon);
    // A slot is turned into its scale and then into a field name, and that one name is used in
    // both RIDE and SUMIDE. TxtR[n] and TxtS[n] thus always concern the same scale.
    for (int slot = 1; slot <= 9; ++slot) {
        const QString field = ScoringKeyOf(SlotScale(slot)).code;
        Binding::bind(TxtR[size_t(slot)], Adodc9, field);
        Binding::bind(TxtS[size_t(slot)], Adodc10, field);
    }

    // Frame2 gets its size before Command7 is placed, because placeRtl reads the parent's width.
    // The text ends 52 above the bottom edge and the button starts at 46, which leaves a gap of 6.
    Frame2->setGeometry(TwRect(1380, 1080, 7635, 4935));
    Text21->setGeometry(10, 10, Frame2->width() - 20, Frame2->height() - 62);
    placeRtl(Command7, (Frame2->width() - 100) / 2, Frame2->height() - 46, 100, 34);
    Text2->hide();
    Text4->hide();
    return true;
}

// Call after ScoreSubject: the refresh picks up what the run wrote, and the filter then narrows
// each view to the code. Adodc1 is left out because its table is not read by subject here.
void FrmkLID::showSubject(const QString& code)
{
    for (RecordView* v : { Adodc3, Adodc2, Adodc7, Adodc9, Adodc10, Adodc5 }) {
        v->Refresh();
        v->Filter(Tables::Code, code);
    }
}

// load binds none of these three boxes, so showSubject cannot fill them and each successful run
// must do it from its outcome.
void FrmkLID::showRawResults(const ScoringOutcome& outcome)
{
    Txtoth->setText(outcome.raw.mean(Scale::Other));
    Text4->setText(outcome.raw.total);
    Text2->setText(outcome.raw.answeredZeros);
}

// Returns true only with a registered code in *code and both panels shown. An empty entry changes
// nothing, so the subject on show and its profile button stay usable. An unregistered code hides
// the panels and clears Text5, which disables the profile handlers.
bool FrmkLID::askCode(const QString& title, QString* code)
{
    const CodePrompt asked = AskSubjectCode(this, kPrompt, title, Adodc3, code, true);
    if (asked == CodePrompt::Empty)
        return false;
    if (asked == CodePrompt::NotRegistered) {
        Frame3->hide();
        Frame5->hide();
        Text5->clear();
        return false;
    }
    Frame3->show();
    Frame5->show();
    return true;
}

void FrmkLID::Command1_Click()
{
    QString code;
    if (!askCode(QStringLiteral(u" کد آزمودني ") + kTitleEnd, &code))
        return;

    ScoringOutcome outcome;
    QString error;
    const bool stored = m_run->ScoreSubject(code, &outcome, &error, ScoringMode::Full);
    // Runs after a failure too, so the boxes move to the subject asked for before any message
    // appears.
    showSubject(code);
    if (!stored) {
        // Nothing was written: the boxes show what the rows held before.
        Text5->clear();
        showStoreFailure(this, error);
        return;
    }
    showRawResults(outcome);
    // Set only once the results are stored; from here prof2_Click and prof_Click have something to
    // show.
    Text5->setText(code);

    // By now everything is stored, so the messages only inform. Each depends on its own condition
    // and several may appear for one subject, with the confirmation last.
    const QString unanswered = UnansweredItemsMessage(outcome.raw.unanswered);
    if (!unanswered.isEmpty())
        Dialogs::message(this, unanswered, QStringLiteral(u"پيام"), QMessageBox::Warning);
    if (outcome.raw.pstZero)
        AutoCloseMessage(this, PstZeroNotice());
    if (const QString why = Notices::normValuesEmpty(outcome.norm, outcome.normGroup); !why.isEmpty())
        Notices::warning(this, why);
    AutoCloseMessage(this, ScoringStoredNotice());
}

// Scores one side of a pair, subject being 1 or 2, and fills *out only when it returns true. It
// follows Command1_Click but runs in RawOnly mode, so it gives no norm warning and no stored
// notice.
bool FrmkLID::pairSubject(int subject, PairSubject* out)
{
    const QString title
        = (subject == 1 ? QStringLiteral(u" کد آزمودني اول") : QStringLiteral(u" کد آزمودني دوم")) + kTitleEnd;
    QString code;
    if (!askCode(title, &code))
        return false;
    // The boxes are about to show a raw-only run, so the single profiles are switched off until
    // Command1_Click succeeds again. A prompt left empty returns earlier and keeps Text5.
    Text5->clear();

    ScoringOutcome outcome;
    QString error;
    const bool stored = m_run->ScoreSubject(code, &outcome, &error, ScoringMode::RawOnly);
    showSubject(code);
    if (!stored) {
        showStoreFailure(this, error);
        return false;
    }
    // Must follow showSubject: TxtR[0] is bound to the TIDE view, and filtering afterwards would
    // replace the blank count set below.
    showRawResults(outcome);
    // The pair scoring stores no TIDE values; the box shows this run's blank count.
    TxtR[0]->setText(outcome.raw.blankCount);
    (subject == 1 ? Lblaz1 : Lblaz2)->setText(code);

    const QString unanswered = UnansweredItemsMessage(outcome.raw.unanswered);
    if (!unanswered.isEmpty())
        Dialogs::message(this, unanswered, QStringLiteral(u"پيام"), QMessageBox::Warning);
    if (outcome.raw.pstZero)
        AutoCloseMessage(this, PstZeroNotice());

    // The line is read from the boxes, so they must already show this subject. Txtid1 is
    // overwritten by the second subject, which is why each line is also copied into *out.
    Txtid1->setText(buildIdentityLine(PairIdentityCodeLabel(subject)));
    *out = { code, Txtid1->text(), outcome.identity, outcome.raw };
    // Sent for each subject as soon as it is scored, before it is known whether the pair will be
    // completed.
    emit pairSubjectScored(subject, *out);
    return true;
}

// The profile is requested only when both subjects succeed. If the second is cancelled or fails,
// the first one's run and its pairSubjectScored signal are not undone.
void FrmkLID::Cmdzooj_Click()
{
    PairProfileInput pair;
    if (!pairSubject(1, &pair.first))
        return;
    if (!pairSubject(2, &pair.second))
        return;
    emit pairProfileRequested(pair);
}

void FrmkLID::Cmdsave_Click()
{
    // An age registration would refuse would leave every later scoring without norms.
    if (const QString notice = Registration::AgeNotice(Text6->text()); !notice.isEmpty()) {
        AutoCloseMessage(this, notice);
        Text6->setFocus();
        return;
    }
    // Reached only with an accepted age, so a refused one writes nothing and leaves the user's
    // edits in the boxes. Success gives no message.
    if (!Adodc3->CommitRecord())
        Notices::failure(this, Notices::changesNotSaved(), Adodc3->lastError());
}

// Takes the text now in the boxes, not the stored record, so edits not yet saved appear in the
// line.
QString FrmkLID::buildIdentityLine(const QString& codeLabel) const
{
    const SubjectIdentity s { Text15->text(), Text3_3->text(), Text12->text(), Text6->text(), Text10->text(),
        Text11->text(), Text7->text() };
    return IdentityLine(s, codeLabel);
}

ProfileInput FrmkLID::profileInput() const
{
    ProfileInput p;
    p.code = Text15->text();
    // Only copied here, so callers must set Txtid1 first; after a pair scoring it still holds the
    // second subject's line.
    p.identityLine = Txtid1->text();
    p.identity = { Text15->text(), Text3_3->text(), Text12->text(), Text6->text(), Text10->text(), Text11->text(),
        Text7->text() };
    // The position is the meaning of p.raw: 0 to 8 are the scales, 9 is GSI, 10 PSDI and 11 PST.
    // The last two stand the other way round in load's results table, so do not copy the order
    // from there.
    const QLineEdit* raw[12] = { SOM, OC, txtINT, DEP, ANX1, HOS1, PHOB1, PAR1, PYS, TextGSI, TextPSDI, TextPST };
    for (size_t i = 0; i < 12; ++i)
        p.raw[i] = raw[i]->text();
    p.sex = Text10->text();
    p.age = Text6->text();
    return p;
}

void FrmkLID::prof2_Click()
{
    if (Text5->text().isEmpty())
        return;
    // Rebuilt on each click, with the single-subject label, before profileInput reads it.
    Txtid1->setText(buildIdentityLine(IdentityCodeLabel()));
    emit rawProfileRequested(profileInput());
}

// Takes the same steps as prof2_Click with the same input; only the signal differs, asking for the
// norm profile instead of the raw one.
void FrmkLID::prof_Click()
{
    if (Text5->text().isEmpty())
        return;
    Txtid1->setText(buildIdentityLine(IdentityCodeLabel()));
    emit normProfileRequested(profileInput());
}

void FrmkLID::closeEvent(QCloseEvent* event)
{
    // The unload: never cancelled; the composition root brings the main window back.
    event->accept();
    emit closed();
}

void FrmkLID::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape presses the exit button, so both ways out share one path and end in closeEvent.
        Command4->click();
        return;
    }
    // Other keys go to the base class, which ignores those it does not handle so that they can
    // travel on to a parent.
    QWidget::keyPressEvent(event);
}
