#include "ui/capture/FrmTest.h"

#include "data/Binding.h"
#include "ui/common/Controls.h"
#include "ui/common/Notices.h"
#include "ui/common/Dialogs.h"
#include "ui/common/NumberKeyFilter.h"
#include "core/NumberText.h"
#include "data/RecordView.h"
#include "ui/common/Skin.h"
#include "core/Twips.h"
#include "ui/common/WindowPlacement.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// The window's labels wrap their text.
QLabel* wrappedLabel(QWidget* parent, const char* name, const QString& text, qreal points)
{
    QLabel* l = Controls::skinLabel(parent, QLatin1String(name), text, Fonts::nazanin(points));
    l->setWordWrap(true);
    return l;
}
}

FrmTest::FrmTest(QWidget* parent)
    : AnswerWindow(parent)
{
    setObjectName(QStringLiteral("FrmTest"));
    setWindowTitle(u"صفحه اجراي تست"_s);
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint);
    setFixedSize(Tw(10155), Tw(8775));
    setModal(true);

    Adodc1 = new RecordView(DbFile::Theme, Tables::Theme::name, this);
    Adodc2 = new RecordView(DbFile::Main, Tables::Answer::name, this);
    Adodc3 = new RecordView(DbFile::Main, Tables::IDE::name, this);
    Adodc4 = new RecordView(DbFile::Main, Tables::Answer::name, this);
    Adodc5 = new RecordView(DbFile::Main, Tables::IDE::name, this);
    Adodc6 = new RecordView(DbFile::Main, Tables::QU::name, this);

    // Instruction screen.
    SkinLabel3 = wrappedLabel(this, "SkinLabel3", QStringLiteral("Ashvel Ashvel"), 26.25);
    SkinLabel3->setAlignment(Qt::AlignCenter);
    SkinLabel4 = wrappedLabel(this, "SkinLabel4",
        u"در زير فهرستي از مسائل و مشکلاتي که گاهي اوقات مردم با آن روبرو مي شوند آورده شده است . "
        u"لطفا به هر يک از سوالات  آنها به دقت توجه  نموده  مشخص کنيد  اين مشکل در طي هفته ي گذشته  "
        u"و امروز تا چه اندازه  ( هيچ ، کمي ، تا حدي ، زياد ، به شدت ) با عث ناراحتي شما شده است "_s,
        14.25);
    SkinLabel4->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    SkinLabel6 = wrappedLabel(
        this, "SkinLabel6", u"  خيلي زياد = 4 --- زياد =3  ---  تاحدي = 2 ---   کمي = 1 ---  هيچ= 0 "_s, 14.25);
    SkinLabel6->setAlignment(Qt::AlignCenter);

    // Item screen.
    SkinLbl5 = wrappedLabel(this, "SkinLbl5", QString(), 15.75);
    SkinLbl5->setFont(Fonts::mitra(15.75));
    SkinLbl5->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    SkinLbl5->setGeometry(TwRect(480, 3000, 8535, 1455));
    Lbl1 = new QLabel(this);
    Lbl1->setObjectName(u"Lbl1"_s);
    Lbl1->hide();

    Text6 = new QLineEdit(QStringLiteral("0"), this);
    Text6->setObjectName(QStringLiteral("Text6"));
    Text6->setAccessibleName(u"شماره سوال"_s);
    Text6->setGeometry(TwRect(9180, 3000, 615, 495));
    Text6->setAlignment(Qt::AlignCenter);
    Text6->setFont(Fonts::nazanin(15.75));
    NumberKeyFilter::install(Text6);
    Text12 = Controls::hiddenBox(this, u"Text12"_s);

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(TwRect(3960, 4560, 1995, 2955));
    Frame2->setFont(Fonts::nazanin(12));
    static const char16_t* const captions[5] = { u"هيچ", u"كمي", u"تا حدي", u"زياد", u"بهشدت" };
    static const char* const colours[5]
        = { "rgb(255,224,192)", "rgb(255,192,128)", "rgb(255,224,192)", "rgb(255,192,128)", "rgb(255,192,128)" };
    for (int k = 0; k < 5; ++k) {
        auto* o = new QRadioButton(QString::fromUtf16(captions[k]), Frame2);
        o->setObjectName(QStringLiteral("Option%1").arg(k + 1));
        o->setFont(Fonts::nazanin(12));
        o->setGeometry(TwRect(195, 420 + 495 * k, 1575, 435));
        o->setAutoExclusive(false); // an unanswered item shows no option at all
        o->setStyleSheet(QStringLiteral("QRadioButton { background-color: %1; color: #101010; padding: 0 4px; }")
                             .arg(QLatin1String(colours[k])));
        connect(o, &QRadioButton::clicked, this, [this, k] { choose(k); });
        Option[k] = o;
    }

    CmdBack = Controls::button(this, u"CmdBack"_s, u"قبلي"_s, Fonts::nazanin(14.25), TwRect(2100, 5700, 1455, 975));
    CmdNext = Controls::button(this, u"CmdNext"_s, u"بعدي"_s, Fonts::nazanin(14.25), TwRect(6300, 5700, 1455, 975));
    CmdNext->setDefault(true);
    Command1 = Controls::button(this, u"Command1"_s, u"شروع"_s, Fonts::nazanin(12), TwRect(4500, 7980, 975, 555));
    Command5
        = Controls::button(this, u"Command5"_s, u"ذخيره و خروج"_s, Fonts::nazanin(12), TwRect(4500, 7980, 1575, 555));

    // The subject's details: two rows, each read from right to left.
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(TwRect(360, 480, 9495, 2115));
    Frame1->setFont(Fonts::nazanin(12));
    // Each row shares its own width out, so a long caption in one row does not
    // narrow the boxes of the other: the boxes get room for their texts.
    auto* rows = new QVBoxLayout(Frame1);
    rows->setContentsMargins(8, 18, 8, 8);
    QHBoxLayout* row[2] = { new QHBoxLayout, new QHBoxLayout };
    for (QHBoxLayout* r : row) {
        r->setSpacing(4);
        rows->addLayout(r);
    }
    struct Detail {
        QLineEdit** box;
        const char* name;
        const char16_t* caption;
        const char* field;
        int share; // of the row's width left after the captions
    };
    const Detail details[] = {
        { &Text1, "Text1", u":کدآزمودني", "Code", 2 },
        { &Text3, "Text3", u" :نام", "FName", 3 },
        { &Text4, "Text4", u" :نام خانوادگي", "LName", 3 },
        { &Text10, "Text10", u" :جنس", "Jens", 2 },
        { &Text5, "Text5", u" :سن", "Sen", 1 },
        { &Text11, "Text11", u" :وضعيت تاهل", "Taahol", 3 },
        { &Text7, "Text7", u" :ميزان تحصيلات", "Tahsil", 4 },
        { &Text8, "Text8", u" :تاريخ", "Date", 3 },
        { &Text9, "Text9", u" :ساعت", "Time", 3 },
    };
    for (int i = 0; i < 9; ++i) {
        const Detail& d = details[i];
        auto* box = new QLineEdit(Frame1);
        box->setObjectName(QLatin1String(d.name));
        box->setFont(Fonts::nazanin(12));
        box->setMinimumWidth(24);
        auto* label = Controls::buddyLabel(
            Frame1, QStringLiteral("Label_") + QLatin1String(d.name), QString::fromUtf16(d.caption), box);
        label->setFont(Fonts::nazanin(12));
        QHBoxLayout* r = row[i < 5 ? 0 : 1];
        r->addWidget(label);
        r->addWidget(box, d.share);
        // A full date or time stays readable whole ("1405/09/28", "23:59:59").
        if (d.box == &Text8 || d.box == &Text9) {
            QFont bold = box->font();
            bold.setBold(true);
            box->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(u"1405/09/28"_s) + 14);
        }
        Binding::bind(box, Adodc3, QLatin1String(d.field));
        *d.box = box;
    }
    Text1->setReadOnly(true);
    Text5->setMaxLength(3);
    NumberKeyFilter::install(Text5);

    // Hidden boxes of the two unfiltered views; nothing reads them.
    Text16 = Controls::hiddenBox(this, u"Text16"_s);
    Binding::bind(Text16, Adodc4, Tables::Code);
    Text13 = Controls::hiddenBox(this, u"Text13"_s);
    Binding::bind(Text13, Adodc5, Tables::IDE::FName);
    Binding::bind(Lbl1, Adodc6, Tables::QU::QUs);

    // The details row by row, the item number, its answers, then "بعدي" on the right
    // before "قبلي" on the left, and the button below.
    Controls::setTabOrder({ Text1, Text3, Text4, Text10, Text5, Text11, Text7, Text8, Text9, Text6, Option[0],
        Option[1], Option[2], Option[3], Option[4], CmdNext, CmdBack, Command1, Command5 });

    connect(Text6, &QLineEdit::textChanged, this, &FrmTest::navigate);
    connect(Command1, &QPushButton::clicked, this, &FrmTest::start);
    connect(CmdNext, &QPushButton::clicked, this, [this] { step(1); });
    connect(CmdBack, &QPushButton::clicked, this, [this] { step(-1); });
    connect(Command5, &QPushButton::clicked, this, &FrmTest::saveAndExit);

    SkinLbl5->hide();
    Frame2->hide();
    Text6->hide();
    Command5->hide();
}

bool FrmTest::load()
{
    WindowPlacement::place(this, QPoint(Tw(2340), Tw(765)));
    SkinNumber = Skin::ApplySavedSkin(this);
    // Nothing below runs if a view fails to open, so the caller must heed the false.
    if (!Notices::openViews(this, { Adodc1, Adodc2, Adodc3, Adodc4, Adodc5, Adodc6 }))
        return false;
    SkinLabel4->setGeometry(TwRect(600, 3000, 9075, 4095));
    SkinLabel4->show();
    // The legend lies over the lower part of the instruction, whose box runs from 3000 to 7095;
    // that text is aligned to the top and starts above it.
    SkinLabel6->setGeometry(TwRect(600, 5340, 9075, 555));
    SkinLabel6->show();
    SkinLabel3->setGeometry(TwRect(1200, 600, 7635, 1515));
    SkinLabel3->show();
    CmdNext->hide();
    CmdBack->hide();
    Frame1->hide();
    return true;
}

void FrmTest::setSubject(const QString& code)
{
    for (RecordView* v : { Adodc2, Adodc3 }) {
        v->Refresh();
        v->Filter(Tables::Code, code);
    }
    // A new text leaves the cursor at its end; a text longer than its box would then
    // show its end only.
    for (QLineEdit* box : { Text1, Text3, Text4, Text10, Text5, Text11, Text7, Text8, Text9 })
        box->setCursorPosition(0);
}

// Returns the dialog result; saveAndExit ends the run through accept.
int FrmTest::runFor(const QString& code)
{
    setSubject(code);
    return exec();
}

void FrmTest::ResetForNextTest()
{
    SkinLabel4->show();
    Command1->show();
    CmdBack->hide();
    CmdNext->hide();
    Frame1->hide();
    SkinLbl5->show();
    // navigate shows no item for 0, so this puts the number back without touching the question or
    // the answer binding.
    Text6->setText(QStringLiteral("0"));
}

void FrmTest::start()
{
    SkinLbl5->setGeometry(TwRect(480, 3000, 8535, 1455));
    SkinLbl5->show();
    SkinLabel3->hide();
    SkinLabel4->hide();
    SkinLabel6->hide();
    Frame1->show();
    Frame2->show();
    Text6->show();
    SkinLbl5->show();
    CmdNext->show();
    // setText signals only a real change. If the box still held "1" from an earlier run, setting
    // "1" alone would not run navigate and item 1 would not be loaded; going through "0" makes
    // sure it is.
    Text6->setText(QStringLiteral("0"));
    CmdBack->show();
    Text1->setFocus();
    Command1->hide();
    Command5->show();
    Text6->setText(QStringLiteral("1"));
}

// Runs on every change of the item number, typed or set here; setting it again
// from inside runs this once more, nested, before the outer run goes on.
void FrmTest::navigate()
{
    QString text = Text6->text();
    if (text.isEmpty()) {
        // Clearing the box brings item 1 at once: the nested run shows it, then the outer run goes
        // on with its own copy of the text and shows it again.
        Text6->setText(QStringLiteral("1"));
        text = QStringLiteral("1");
    }
    double v = NumberFromText(text);
    // Reached by stepping back from 0: step sets "-1", the message appears and the number returns
    // to 1.
    if (v < 0) {
        AutoCloseMessage(this, u"شروع"_s);
        Text6->setText(QStringLiteral("1"));
        v = 1;
    }
    // Next on item 90 sets "91" and ends here. Typing counts key by key: "123" shows item 1, then
    // item 12, and then meets this limit. The commit also covers a typed number, which has not
    // gone through step.
    if (v > 90) {
        commitAnswers(Adodc2);
        AutoCloseMessage(this, u"پايان"_s);
        Text6->setText(QStringLiteral("90"));
        // The nested run has already shown item 90. Left at 91, the outer run would go on to look
        // for an item 91.
        v = 90;
    }
    // "07" or pasted text: the item of the value, named in its plain form.
    const qint64 item = qint64(v);
    // 0 is no item: the question, title and binding stay as they were.
    if (item < 1)
        return;
    showItem(QString::number(item));
}

// n serves as the key in QU and as the column name in Answer: for "7" the question with ID 7 is
// shown and Text12 is tied to column "7".
void FrmTest::showItem(const QString& n)
{
    Adodc6->Filter(Tables::QU::ID, n);
    SkinLbl5->setText(Lbl1->text());
    // The old binding goes before the new one is made, so that Text12 belongs to one column at a
    // time and item 8's answer cannot land in column 7. The pointer is null for the first item,
    // which delete accepts.
    delete m_answerBinding;
    m_answerBinding = Binding::bind(Text12, Adodc2, n);
    Frame2->setTitle(n);
    // Comes last because it reads Text12, which stands for this item only after the new binding.
    SyncOptionsFromAnswer();
}

// Turns the stored text into a button: "3" checks Option[3], while an empty text or a 7 leaves
// chosen at -1 and clears all five. Empty is tested first so that no answer is kept apart from the
// answer 0.
void FrmTest::SyncOptionsFromAnswer()
{
    const QString answer = Text12->text();
    int chosen = -1;
    if (!answer.isEmpty()) {
        const double v = NumberFromText(answer);
        for (int k = 0; k < 5; ++k)
            if (v == k)
                chosen = k;
    }
    // Any other stored text shows no option rather than the previous item's.
    for (int k = 0; k < 5; ++k)
        Option[k]->setChecked(k == chosen);
}

// Puts the click into the bound Text12; the row itself is written later, by step, navigate or on
// leaving.
void FrmTest::choose(int value)
{
    Text12->setText(QString::number(value));
    // The buttons are not exclusive, so a click on a second option leaves both checked and a click
    // on the checked one clears it. Setting them again from the answer leaves just the chosen one.
    SyncOptionsFromAnswer();
}

void FrmTest::step(int delta)
{
    // A row that could not be written keeps the subject on this item.
    if (!commitAnswers(Adodc2))
        return;
    // Setting the text runs navigate before this returns: "7" with delta 1 becomes "8" and item 8
    // is on screen. The limits are navigate's work, not done here.
    Text6->setText(QString::number(qint64(NumberFromText(Text6->text())) + delta));
}

// Answers first, then the subject's details. If the second write fails, the answers are already
// stored and the window stays open for another try.
void FrmTest::saveAndExit()
{
    if (!commitAnswers(Adodc2))
        return;
    if (!Adodc3->CommitRecord()) {
        Notices::answersNotSaved(this, Adodc3);
        return;
    }
    accept();
}

// Every way out (save and exit, the close box) keeps the answers chosen.
bool FrmTest::mayClose() { return commitOrConfirmClose(Adodc2); }

void FrmTest::keyPressEvent(QKeyEvent* event)
{
    // The window has no cancel button: Esc does not close it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Other keys keep QDialog's handling, which Enter needs to reach the default button.
    QDialog::keyPressEvent(event);
}
