// The panels of the main window: registration, settings, clinic details and
// logo, theme, and the question editor.
#include "ui/main/SettingsPanels.h"

#include "data/Binding.h"
#include "ui/common/Controls.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Notices.h"
#include "ui/main/Frm1.h"
#include "ui/common/NumberKeyFilter.h"
#include "core/NumberText.h"
#include "core/ProgramFolder.h"
#include "data/RecordView.h"
#include "services/Registration.h"
#include "core/ShamsiDate.h"
#include "ui/common/Skin.h"
#include "core/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTime>

using namespace Qt::StringLiterals;

using namespace Frm1Ui;

namespace Frm1Ui {
// Wrapping and centring are the defaults here; nameLabel starts from this label and replaces both,
// along with the font.
QLabel* skinLabel(QWidget* parent, const QString& name, const QString& text, const QRect& r)
{
    QLabel* l = Controls::skinLabel(parent, name, text, Fonts::nazanin(11), r);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    return l;
}
}

namespace {
// Shared by saveClinic and saveItem, so both confirm a save with the same words.
QString savedChangesNotice() { return u"تغييرات با موفقيت ذخيره شد"_s; }

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& r)
{
    return Controls::button(parent, QLatin1String(name), caption, Fonts::nazanin(11), r);
}

QLineEdit* lineEdit(QWidget* parent, const char* name, const QRect& r)
{
    return Controls::lineEdit(parent, QLatin1String(name), r);
}

QLineEdit* hiddenBox(QWidget* parent, const char* name) { return Controls::hiddenBox(parent, QLatin1String(name)); }

// A label that names a box, to the box's right.
QLabel* nameLabel(QWidget* parent, const QString& name, const QString& text, const QRect& r, QWidget* buddy)
{
    QLabel* l = skinLabel(parent, name, text, r);
    l->setWordWrap(false);
    l->setFont(Fonts::nazanin(10));
    l->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
    l->setBuddy(buddy);
    return l;
}

// Builds a pick-only list that starts without a choice, so the user has to make one.
QComboBox* list(QWidget* parent, const char* name, const QStringList& items, const QRect& r, const QString& tip)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    // Must follow addItems, since filling an empty combo box selects its first entry. With index
    // -1 an untouched list returns an empty text instead of a value nobody picked.
    c->setCurrentIndex(-1);
    c->setEditable(false);
    c->setGeometry(r);
    c->setToolTip(tip);
    return c;
}

}

// ---------------------------------------------------------------- registration

void Frm1::buildRegistrationPanel()
{
    // Rows are 420 twips apart and boxes 390 high. Row 4 starts at 300 + 4 * 420 = 1980 and ends
    // at 2370, just above the buttons at 2430; a sixth row would run into them.
    QWidget* p = Frame10;
    // Two columns of five rows; in each row the label stands right of its box.
    auto rightBox = [](int row) { return TwRect(3780, 300 + row * 420, 1860, 390); };
    auto rightLabel = [](int row) { return TwRect(5700, 300 + row * 420, 1485, 390); };
    auto leftBox = [](int row) { return TwRect(180, 300 + row * 420, 1860, 390); };
    auto leftLabel = [](int row) { return TwRect(2100, 300 + row * 420, 1560, 390); };

    Text11 = lineEdit(p, "Text11", rightBox(0));
    nameLabel(p, QStringLiteral("SkinLbl"), u":كد آزمودني"_s, rightLabel(0), Text11);
    Text6 = lineEdit(p, "Text6", rightBox(1));
    nameLabel(p, QStringLiteral("SkinLabel3"), u" :نام"_s, rightLabel(1), Text6);
    Text4 = lineEdit(p, "Text4", rightBox(2));
    nameLabel(p, QStringLiteral("SkinLabel21_0"), u" :نام خانوادگي"_s, rightLabel(2), Text4);
    Combo2 = list(p, "Combo2", { u"مرد"_s, u"زن"_s }, rightBox(3), u"جنسيت را انتخاب كنيد"_s);
    nameLabel(p, QStringLiteral("SkinLabel21_2"), u" :جنس"_s, rightLabel(3), Combo2);
    Text5 = lineEdit(p, "Text5", rightBox(4));
    // Two characters at most, so 99 is the highest age that fits.
    Text5->setMaxLength(2);
    NumberKeyFilter::install(Text5);
    nameLabel(p, QStringLiteral("SkinLabel21_3"), u" :سن"_s, rightLabel(4), Text5);

    Combo1 = list(
        p, "Combo1", { u"مجرد"_s, u"متأهل"_s, u"مطلقه"_s, u"بيوه"_s }, leftBox(0), u"وضعيت تأهل خود را مشخص کنيد"_s);
    nameLabel(p, QStringLiteral("SkinLabel21_4"), u" :تاهل"_s, leftLabel(0), Combo1);
    Text7 = lineEdit(p, "Text7", leftBox(1));
    nameLabel(p, QStringLiteral("SkinLabel21_5"), u" :تحصيلات"_s, leftLabel(1), Text7);
    Text8 = lineEdit(p, "Text8", leftBox(2));
    Text8->setLayoutDirection(Qt::LeftToRight);
    nameLabel(p, QStringLiteral("SkinLabel21_6"), u":تاريخ"_s, leftLabel(2), Text8);
    Text9 = lineEdit(p, "Text9", leftBox(3));
    // openRegistration fills in the time and the user cannot change it, which is also why the tab
    // order below leaves this box out.
    Text9->setReadOnly(true);
    Text9->setLayoutDirection(Qt::LeftToRight);
    nameLabel(p, QStringLiteral("SkinLabel21_7"), u" :ساعت"_s, leftLabel(3), Text9);
    Combo3 = list(p, "Combo3", { "A", "B", "C", "D", "E", "F", "G" }, leftBox(4),
        u"گروه براي دسته بندي آزمودني هاست و در نتيجه آزمون تاثيري ندارد"_s);
    nameLabel(p, QStringLiteral("SkinLabel21_1"), u" :گروه"_s, leftLabel(4), Combo3);

    Command8 = button(p, "Command8", u"ذخيره"_s, TwRect(4080, 2430, 1500, 420));
    Command10 = button(p, "Command10", u"انصراف"_s, TwRect(1740, 2430, 1500, 420));

    // The first three carry the list choices to the record. Text25 belongs to the window rather
    // than to this panel and is bound to Adodc5, not to the record being entered.
    Text15 = hiddenBox(p, "Text15");
    Text16 = hiddenBox(p, "Text16");
    Text17 = hiddenBox(p, "Text17");
    Text25 = hiddenBox(this, "Text25");

    // The lists are not bound: each choice is copied into its hidden bound box.
    const std::pair<QComboBox*, QLineEdit*> copies[] = { { Combo1, Text15 }, { Combo2, Text16 }, { Combo3, Text17 } };
    // The plain local pointers are what the lambda captures; a structured binding cannot be
    // captured before C++20.
    for (const auto& [combo, box] : copies) {
        QLineEdit* target = box;
        QComboBox* source = combo;
        // This signal comes only when the text changes. The activated signal connected next also
        // comes when the user picks the current entry again, so the hidden box is refilled even if
        // the binding has changed it meanwhile.
        connect(source, &QComboBox::currentTextChanged, target, &QLineEdit::setText);
        connect(source, &QComboBox::activated, target, [source, target] { target->setText(source->currentText()); });
    }
    connect(Command8, &QPushButton::clicked, this, &Frm1::saveRegistration);
    connect(Command10, &QPushButton::clicked, this, &Frm1::cancelRegistration);
    // Each call places the second widget right after the first, so the pairs must stay in this
    // sequence to form one chain: right column, left column, then the buttons.
    setTabOrder(Text11, Text6);
    setTabOrder(Text6, Text4);
    setTabOrder(Text4, Combo2);
    setTabOrder(Combo2, Text5);
    setTabOrder(Text5, Combo1);
    setTabOrder(Combo1, Text7);
    setTabOrder(Text7, Text8);
    setTabOrder(Text8, Combo3);
    setTabOrder(Combo3, Command8);
    setTabOrder(Command8, Command10);
}

// Starts a new subject: a fresh record first, then the values proposed for it. No row is stored
// before saveRegistration succeeds.
void Frm1::openRegistration()
{
    HidePanels();
    Frame10->setGeometry(TwRect(900, 780, 7305, 2895));
    Frame10->show();
    Frame10->raise();
    // Comes before the boxes are filled, because they are bound to Adodc2 and the time, date and
    // code set below are meant for the new record.
    Adodc2->AddNew();
    // The date and time of opening the panel are what the save stores.
    Text9->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    Text8->setText(ShamsiDate(QDate::currentDate(), 0));
    Text6->setFocus();
    ProposeNextCode();
    // cancelRegistration enables this button again.
    Command1->setEnabled(false);
}

void Frm1::ProposeNextCode()
{
    // Over the subject rows as they stand now; a code left in any subject table is skipped.
    Adodc5->Refresh();
    Text11->setText(Registration::ProposeNextCode());
}

// Works in stages that each end the save on failure: copy the lists, check the fields, check that
// the code is free, then commit. The panel is hidden only after the commit, so the user can
// correct the input and press save again.
void Frm1::saveRegistration()
{
    // Copied once more so that the bound boxes match the visible lists at this moment, whatever
    // the signals or the binding did before.
    Text15->setText(Combo1->currentText());
    Text16->setText(Combo2->currentText());
    Text17->setText(Combo3->currentText());
    const QString code = Text11->text().trimmed();
    // Puts the trimmed code back into the bound box, so the code that is checked and the one in
    // the record agree: " 12 " becomes "12".
    if (Text11->text() != code)
        Text11->setText(code);

    // The values are matched by position, and all are strings, so a swapped pair would still
    // compile. The order is code, first name, family name, sex, age, marital state, group,
    // education.
    const Registration::Details d { code, Text6->text(), Text4->text(), Text16->text(), Text5->text(), Text15->text(),
        Text17->text(), Text7->text() };
    // Only the first problem is reported. For sex, marital state and group the focus goes to the
    // visible list, not to the hidden box that holds the checked text.
    if (const auto problem = Registration::firstProblem(d)) {
        AutoCloseMessage(this, problem->notice);
        using F = Registration::Field;
        // The pointer is used right after the switch, so a new Registration::Field value needs its
        // own case here.
        QWidget* focus = nullptr;
        switch (problem->field) {
        case F::Code:
            focus = Text11;
            break;
        case F::FirstName:
            focus = Text6;
            break;
        case F::FamilyName:
            focus = Text4;
            break;
        case F::Sex:
            focus = Combo2;
            break;
        case F::Age:
            focus = Text5;
            break;
        case F::Marital:
            focus = Combo1;
            break;
        case F::Group:
            focus = Combo3;
            break;
        case F::Education:
            focus = Text7;
            break;
        }
        focus->setFocus();
        return;
    }

    QString error;
    // There are three outcomes: no value means the lookup itself failed and error says why, true
    // means the code is in use, false means it is free. A failed lookup must not be read as free.
    const std::optional<bool> taken = Registration::CodeTaken(code, &error);
    if (!taken) {
        Notices::failure(this, Notices::registrationNotSaved(), error);
        return;
    }
    if (*taken) {
        AutoCloseMessage(this, Registration::TakenCodeNotice());
        // The subject rows are reloaded but the typed code stays in its box for the user to
        // change; no new one is proposed.
        Adodc5->Refresh();
        return;
    }

    if (!Registration::Commit(Adodc2, Adodc3, code, &error)) {
        // Nothing was written; the panel stays open with what was typed.
        Adodc5->Refresh();
        Notices::failure(this, Notices::registrationNotSaved(), error);
        return;
    }
    // All three views are reloaded before the panel closes, so that they take in the newly stored
    // subject.
    Adodc2->Refresh();
    Adodc3->Refresh();
    Adodc5->Refresh();
    HidePanels();
    AutoCloseMessage(this, Registration::SavedNotice());
}

// Leaves without any commit and reloads the views, then enables the button that openRegistration
// disabled.
void Frm1::cancelRegistration()
{
    Adodc2->Refresh();
    Adodc5->Refresh();
    HidePanels();
    Command1->setEnabled(true);
}

// ---------------------------------------------------------------- settings, clinic and logo

void Frm1::buildSettingsPanel()
{
    // The button rows are 570 twips apart, from 240 to 2520. The picture box fills the space to
    // their left, with the logo flag below it.
    QWidget* p = Frame8;
    Command68 = button(p, "Command68", u"تغيير تم برنامه"_s, TwRect(3060, 240, 2040, 450));
    Command67 = button(p, "Command67", u"مشخصات کلينيک"_s, TwRect(3060, 810, 2040, 450));
    Cmndedit = button(p, "Cmndedit", u" ويرايش سوالات"_s, TwRect(3060, 1380, 2040, 450));
    Command65 = button(p, "Command65", u"انتخاب آرم کلينيک"_s, TwRect(3060, 1950, 2040, 450));
    Command69 = button(p, "Command69", u"خروج"_s, TwRect(3060, 2520, 2040, 450));

    Picture2 = new QLabel(p);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setGeometry(TwRect(180, 240, 2745, 2265));
    Picture2->setFrameShape(QFrame::NoFrame);
    Picture2->setScaledContents(true); // stretched over the box, aspect ratio not kept
    Image1 = new QLabel(p);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->hide();
    Image2 = new QLabel(p);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->hide();
    // Never shown: it exists so the binding has a widget to write the ID into, which
    // logoFlagClicked then reads as its filter value.
    Lbl1 = new QLabel(p);
    Lbl1->setObjectName(QStringLiteral("Lbl1"));
    Lbl1->hide();

    Label1 = new QLabel(u"وضعيت نمايش آرم را مشخص نمائيد"_s, p);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(Fonts::nazanin(10));
    Label1->setGeometry(TwRect(60, 2520, 2985, 360));
    Label1->setAlignment(Qt::AlignCenter);
    Check1 = new QCheckBox(u"آرم را نمايش ندهد"_s, p);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setFont(Fonts::nazanin(10));
    Check1->setGeometry(TwRect(240, 2900, 2700, 390));
    Label1->setBuddy(Check1);

    connect(Command68, &QPushButton::clicked, this, &Frm1::openTheme);
    connect(Command67, &QPushButton::clicked, this, &Frm1::openClinic);
    connect(Cmndedit, &QPushButton::clicked, this, &Frm1::openEditor);
    connect(Command65, &QPushButton::clicked, this, &Frm1::chooseLogo);
    connect(Command69, &QPushButton::clicked, this, &Frm1::HidePanels);
    // The caption names the state, whether the user or the binding set it.
    connect(Check1, &QCheckBox::toggled, this,
        [this](bool on) { Check1->setText(on ? u"آرم را نمايش دهد"_s : u"آرم را نمايش ندهد"_s); });
    // Qt emits clicked only for the user's action, so loading a record, which may toggle the box,
    // does not write that record back.
    connect(Check1, &QCheckBox::clicked, this, &Frm1::logoFlagClicked);
}

// Creates the boxes from a table, so adding a field means one new row here, plus its member and
// its binding in bindPanels.
void Frm1::buildClinicPanel()
{
    QWidget* p = Frame9;
    // The box entry is the address of a window member; the loop stores the created widget through
    // it. The persian flag chooses between a centred right-to-left box and a left-to-right one for
    // addresses and numbers.
    struct Row {
        QLineEdit** box;
        const char* name;
        const char* label;
        const char16_t* text;
        bool persian;
    };
    const Row rows[] = {
        { &Text31, "Text31", "SkinLabel4_0", u":نام كلينيك ", true },
        { &Text30, "Text30", "SkinLabel5_0", u" :آدرس", true },
        { &Text24, "Text24", "SkinLabel4_1", u":ايميل", false },
        { &Text29, "Text29", "SkinLabel5_1", u" :تلگرام", false },
        { &Text2, "Text2", "SkinLabel4_2", u":اينستاگرام", false },
        { &Text14, "Text14", "SkinLabel5_2", u" :سايت", false },
        { &Text27, "Text27", "SkinLabel4_3", u":تويتر", false },
        { &Text28, "Text28", "SkinLabel5_3", u" :تلفن", false },
    };
    // Each row takes 480 twips. The eighth starts at 300 + 7 * 480 = 3660 and ends at 4080, which
    // leaves a small gap above the buttons at 4200.
    int top = 300;
    for (const Row& r : rows) {
        QLineEdit* e = lineEdit(p, r.name, TwRect(240, top, 4800, 420));
        e->setFrame(false);
        if (r.persian) {
            e->setFont(Fonts::nazanin(12));
            e->setAlignment(Qt::AlignCenter);
            e->setLayoutDirection(Qt::RightToLeft);
        } else {
            e->setFont(Fonts::arial(12));
            e->setLayoutDirection(Qt::LeftToRight);
        }
        nameLabel(p, QString::fromLatin1(r.label), QString::fromUtf16(r.text), TwRect(5160, top, 1400, 420), e);
        *r.box = e;
        top += 480;
    }
    Command64 = button(p, "Command64", u"ذخيره "_s, TwRect(3480, 4200, 1500, 480));
    Command7 = button(p, "Command7", u"انصراف"_s, TwRect(1560, 4200, 1500, 480));
    connect(Command64, &QPushButton::clicked, this, &Frm1::saveClinic);
    connect(Command7, &QPushButton::clicked, this, &Frm1::cancelClinic);
    // The heading always shows the clinic name as it stands in the box.
    connect(Text31, &QLineEdit::textChanged, SkinLabel1, &QLabel::setText);
}

// Other panels are hidden first, then this one is placed and raised, so a single click always ends
// in the same layout.
void Frm1::openSettings()
{
    HidePanels();
    Frame8->setGeometry(TwRect(3015, 3780, 5235, 3375));
    Frame8->show();
    Frame8->raise(); // over the links and the banner it covers
}

void Frm1::openClinic()
{
    HidePanels();
    Frame8->hide();
    Frame9->setGeometry(TwRect(1635, 640, 6680, 4935));
    Frame9->show();
    Frame9->raise();
    // Reloads the record so that editing starts from the stored values.
    Adodc1->Refresh();
}

void Frm1::saveClinic()
{
    if (!Adodc1->CommitRecord()) {
        // The panel stays open with what was typed, so nothing is lost.
        Notices::failure(this, Notices::clinicNotSaved(), Adodc1->lastError());
        return;
    }
    // The reload comes after the commit and before BuildContactLines, so the contact lines are
    // rebuilt once the new details are stored.
    Adodc1->Refresh();
    Frame9->hide();
    BuildContactLines();
    AutoCloseMessage(this, savedChangesNotice());
}

void Frm1::cancelClinic()
{
    // Back to the stored values: a cancelled edit is never stored later by the logo flag.
    Adodc1->Refresh();
    Frame9->hide();
}

// The label stretches its contents, so the picture needs no scaling here; a null pixmap empties
// the box.
void Frm1::showLogo(const QPixmap& picture) { Picture2->setPixmap(picture); }

// Picks a picture, shows it and stores it in the program folder. The settings panel is shown again
// after HidePanels so the result can be seen.
void Frm1::chooseLogo()
{
    HidePanels();
    Frame8->show();
    Frame8->raise();
    const QString file = Dialogs::openFileName(this, QString(), QString(), QString());
    if (!file.isEmpty()) {
        QImageReader reader(file);
        reader.setDecideFormatFromContent(true);
        const QImage picture = reader.read();
        if (picture.isNull()) {
            // The logo stays as it was.
            Notices::warning(this, Notices::notAPicture());
            return;
        }
        // Kept as an image beside the pixmaps because the writer below needs a QImage, and because
        // it outlives this call.
        m_chosenLogo = picture;
        Image2->setPixmap(QPixmap::fromImage(picture));
        m_logo = QPixmap::fromImage(picture);
        showLogo(m_logo);
    }
    // True only while no picture has been picked in this window. If one was picked earlier,
    // cancelling the dialog goes on and writes that one again.
    if (m_chosenLogo.isNull())
        return;

    // Bitmap data under the old name; readers go by the content.
    const QString path = ProgramFolder::filePath(QStringLiteral("Ashvel.jpg"));
    QSaveFile out(path);
    QImageWriter writer(&out, "bmp");
    // Evaluation stops at the first failing step. QSaveFile collects the data apart from the
    // target and replaces it only at commit, so a failed write leaves the old logo file whole.
    if (!out.open(QIODevice::WriteOnly) || !writer.write(m_chosenLogo) || !out.commit()) {
        // An encoding failure is described by the writer. If opening or committing failed, the
        // writer still reports UnknownError and the text comes from the file object.
        const QString why = writer.error() != QImageWriter::UnknownError ? writer.errorString() : out.errorString();
        out.cancelWriting();
        Notices::failure(this, Notices::logoNotSaved(), why);
        return;
    }
    // Read back from disk, so Image1 holds what was really stored rather than the picture in
    // memory.
    QImageReader again(path);
    again.setDecideFormatFromContent(true);
    Image1->setPixmap(QPixmap::fromImage(again.read()));
    Dialogs::message(this, u" آرم ذخيره شد"_s, u"توجه"_s, QMessageBox::Information);
}

void Frm1::logoFlagClicked()
{
    // Stored at once: prints take the flag without a save.
    if (!Adodc1->CommitRecord())
        Notices::failure(this, Notices::logoFlagNotSaved(), Adodc1->lastError());
    // Done after success and failure alike: the row is selected again by the ID that Lbl1 received
    // from Adodc41.
    Adodc1->Filter(QStringLiteral("ID"), Lbl1->text());
}

// ---------------------------------------------------------------- theme

void Frm1::buildThemePanel()
{
    QWidget* p = Frame6;
    skinLabel(p, QStringLiteral("SkinLabel6"), u"شماره تم انتخاب شده"_s, TwRect(240, 300, 3210, 450));
    Txtthema = lineEdit(p, "Txtthema", TwRect(1245, 900, 1200, 480));
    Txtthema->setFont(Fonts::arial(12));
    Txtthema->setAlignment(Qt::AlignCenter);
    Txtthema->setLayoutDirection(Qt::RightToLeft);
    NumberKeyFilter::install(Txtthema);
    Comdtback = button(p, "Comdtback", u"قبلي"_s, TwRect(2565, 900, 900, 480));
    Comdtnext = button(p, "Comdtnext", u"بعدي"_s, TwRect(225, 900, 900, 480));
    Command46 = button(p, "Command46", u"خروج"_s, TwRect(1245, 1620, 1200, 480));
    // The one path by which a skin is applied from this panel: typing, the step buttons and
    // openTheme all just change the text, and themeChanged does the rest.
    connect(Txtthema, &QLineEdit::textChanged, this, &Frm1::themeChanged);
    connect(Comdtback, &QPushButton::clicked, this, [this] { stepTheme(-1); });
    connect(Comdtnext, &QPushButton::clicked, this, [this] { stepTheme(1); });
    // Closes only this panel and undoes nothing, since each number was applied and saved as it was
    // entered.
    connect(Command46, &QPushButton::clicked, Frame6, &QWidget::hide);
}

void Frm1::openTheme()
{
    HidePanels();
    Frame8->show();
    Frame8->raise();
    Frame6->setGeometry(TwRect(3015, 1080, 3690, 2415));
    Frame6->show();
    Frame6->raise();
    // The signal comes only if the text differs, so reopening with the current number already in
    // the box does not apply the skin again.
    Txtthema->setText(SkinNumber);
}

// Brings the entered number into the range 1 to 48, applies that skin and saves it.
void Frm1::themeChanged()
{
    const double value = NumberFromText(Txtthema->text());
    // Setting the box runs this again, which applies and stores the clamped number.
    if (value < 1) {
        // The nested call has finished the whole job by the time setText returns, so this outer
        // call must stop. Entering 0 runs as "0", then "1".
        Txtthema->setText(QStringLiteral("1"));
        return;
    }
    if (value > 48) {
        Txtthema->setText(QStringLiteral("48"));
        return;
    }
    // The cast drops any fraction, so 7.9 becomes 7.
    const int number = Skin::parseSkinNumber(QString::number(int(value)));
    if (number == 0)
        return;
    // The plain number: "07" is skin 7, stored as "7".
    SkinNumber = QString::number(number);
    // Applied before it is saved: if the file cannot be written, the user is told but the chosen
    // skin still holds for this run.
    Skin::applySkin(this, number);
    if (!Skin::saveSkinNumber(number))
        Notices::failure(this, Notices::skinNumberNotSaved(), ProgramFolder::filePath(QStringLiteral("skin/skin.txt")));
    // For "07" this sets "7" and runs the method once more; that second pass finds equal texts and
    // ends the chain.
    if (Txtthema->text() != SkinNumber)
        Txtthema->setText(SkinNumber);
}

// Only changes the number and leaves the limits to themeChanged: one step up from 48 writes 49,
// which is set back to 48.
void Frm1::stepTheme(int delta)
{
    const int value = int(NumberFromText(Txtthema->text()));
    // Widened before adding, so a step from the largest int cannot overflow.
    Txtthema->setText(QString::number(qint64(value) + delta));
}

// ---------------------------------------------------------------- question editor

void Frm1::buildEditorPanel()
{
    QWidget* p = Frame1;
    Text21 = lineEdit(p, "Text21", TwRect(4200, 300, 1080, 450));
    Text21->setFont(Fonts::arial(14.25));
    Text21->setAlignment(Qt::AlignCenter);
    Text21->setFrame(false);
    NumberKeyFilter::install(Text21);
    nameLabel(p, QStringLiteral("SkinLabel7"), u": شماره سوال  "_s, TwRect(5400, 300, 1560, 450), Text21);
    Command19 = button(p, "Command19", u"<<<قبلي"_s, TwRect(2700, 300, 1300, 450));
    Command18 = button(p, "Command18", u"بعدي >>>"_s, TwRect(1200, 300, 1300, 450));

    Text22 = new QPlainTextEdit(p);
    Text22->setObjectName(QStringLiteral("Text22"));
    Text22->setGeometry(TwRect(240, 900, 6675, 1500));
    Text22->setLayoutDirection(Qt::RightToLeft);
    Text22->setFont(Fonts::nazanin(15.75));
    Text22->setFrameShape(QFrame::NoFrame);
    Text22->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Command16 = button(p, "Command16", u"ذخيره "_s, TwRect(3700, 2520, 1500, 450));
    Command15 = button(p, "Command15", u"انصراف"_s, TwRect(1900, 2520, 1500, 450));

    // Typing and both step buttons meet here, so the limits and the loading of the item sit in one
    // method.
    connect(Text21, &QLineEdit::textChanged, this, &Frm1::itemNumberChanged);
    connect(Command18, &QPushButton::clicked, this, [this] { stepItem(1); });
    connect(Command19, &QPushButton::clicked, this, [this] { stepItem(-1); });
    connect(Command16, &QPushButton::clicked, this, &Frm1::saveItem);
    connect(Command15, &QPushButton::clicked, this, &Frm1::cancelItem);
}

void Frm1::openEditor()
{
    HidePanels();
    Frame1->show();
    Frame8->show();
    // The order matters: the settings panel is raised first and the editor after it, so the editor
    // ends up on top where they overlap.
    Frame8->raise();
    Frame1->raise();
    Text21->setText(QStringLiteral("1"));
}

void Frm1::itemNumberChanged()
{
    // The bounds are compared as texts, character by character, as the item
    // numbers have always been checked.
    const QString t = Text21->text();
    // An emptied box is refilled at once, so an empty text never reaches the filter.
    if (t.isEmpty()) {
        Text21->setText(QStringLiteral("1"));
        return;
    }
    // "95" sorts after "90" and is replaced by "90". As in the theme box, setText runs this method
    // again, and that inner call does the filtering.
    if (t > QStringLiteral("90")) {
        Text21->setText(QStringLiteral("90"));
        return;
    }
    if (t < QStringLiteral("1")) {
        Text21->setText(QStringLiteral("1"));
        return;
    }
    // Moves Adodc6 to the item with this number; the text box follows because it is bound to the
    // same view.
    Adodc6->Filter(QStringLiteral("ID"), t);
}

// Leaves the limits to itemNumberChanged: from 90 a step up writes 91 and comes back to 90, and
// from 1 a step down writes 0 and comes back to 1.
void Frm1::stepItem(int delta)
{
    const qint64 value = qint64(NumberFromText(Text21->text()));
    Text21->setText(QString::number(value + delta));
}

void Frm1::saveItem()
{
    if (!Adodc6->hasCurrent()) {
        // No item has this number: there is nothing to store the text in.
        AutoCloseMessage(this, Notices::noItemWithThisNumber());
        return;
    }
    // On failure the editor stays open with the typed text, so the save can be tried again.
    if (!Adodc6->CommitRecord()) {
        Notices::failure(this, Notices::itemTextNotSaved(), Adodc6->lastError());
        return;
    }
    AutoCloseMessage(this, savedChangesNotice());
}

// Drops the pending edit before hiding the editor. The settings panel that openEditor showed is
// left as it is.
void Frm1::cancelItem()
{
    Adodc6->CancelUpdate();
    Frame1->hide();
}

// ---------------------------------------------------------------- bindings of the load

void Frm1::bindPanels()
{
    // The clinic boxes and Check1 share the Adodc1 record, so a commit from either the clinic
    // panel or the logo flag concerns the same row.
    Binding::bind(Text31, Adodc1, QStringLiteral("Name"));
    Binding::bind(Text30, Adodc1, QStringLiteral("Adress"));
    Binding::bind(Text24, Adodc1, QStringLiteral("T1"));
    Binding::bind(Text29, Adodc1, QStringLiteral("T2"));
    Binding::bind(Text2, Adodc1, QStringLiteral("T3"));
    Binding::bind(Text14, Adodc1, QStringLiteral("T4"));
    Binding::bind(Text27, Adodc1, QStringLiteral("T5"));
    Binding::bind(Text28, Adodc1, QStringLiteral("T6"));
    Binding::bind(Check1, Adodc1, QStringLiteral("Check1"));
    // Taken from Adodc41, not from Adodc1, so the ID used to filter Adodc1 comes from a view of
    // its own.
    Binding::bind(Lbl1, Adodc41, QStringLiteral("ID"));
    // Set once by hand, because textChanged is not emitted when binding leaves the box text
    // unchanged, as with an empty name.
    SkinLabel1->setText(Text31->text());

    Binding::bind(Text11, Adodc2, QStringLiteral("Code"));
    Binding::bind(Text6, Adodc2, QStringLiteral("FName"));
    Binding::bind(Text4, Adodc2, QStringLiteral("LName"));
    // Sex, marital state and group are bound through the hidden boxes; the visible lists have no
    // binding and reach the record only by being copied.
    Binding::bind(Text16, Adodc2, QStringLiteral("Jens"));
    Binding::bind(Text5, Adodc2, QStringLiteral("Sen"));
    Binding::bind(Text15, Adodc2, QStringLiteral("Taahol"));
    Binding::bind(Text7, Adodc2, QStringLiteral("Tahsil"));
    Binding::bind(Text8, Adodc2, QStringLiteral("Date"));
    Binding::bind(Text9, Adodc2, QStringLiteral("Time"));
    Binding::bind(Text17, Adodc2, QStringLiteral("Group"));
    Binding::bind(Text25, Adodc5, QStringLiteral("Code"));

    // The editor has this one bound field. saveItem commits it and cancelItem discards it, both
    // through Adodc6.
    Binding::bind(Text22, Adodc6, QStringLiteral("QUS"));
}
