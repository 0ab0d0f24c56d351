#include "ui/capture/Frmpas2.h"
#include "ui/common/NumberKeyFilter.h"

#include "ui/common/AskSubjectCode.h"
#include "data/AnswerStore.h"
#include "data/Binding.h"
#include "ui/common/Controls.h"
#include "ui/common/Notices.h"
#include "ui/common/Dialogs.h"
#include "core/NumberText.h"
#include "data/RecordView.h"
#include "ui/common/Skin.h"
#include "core/Twips.h"
#include "ui/common/WindowPlacement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Latin digits 0 to 4 only; a Persian digit such as ۳ has a higher code and is refused.
bool IsAnswerChar(QChar c) { return c >= u'0' && c <= u'4'; }
bool IsAnswerDigit(const QString& t) { return t.size() == 1 && IsAnswerChar(t[0]); }

QPushButton* button(QWidget* parent, const char* name, const QString& text, int left)
{
    // The three buttons share one size, so one font that lets the longest caption,
    // "انتخاب آزمودني" in bold as the skin draws it, fit whole. Enter belongs to the
    // code box and the entry boxes.
    const QRect place = TwRect(left, 8910, 1215, 555);
    QFont font = Fonts::nazanin(11);
    font.setBold(true);
    // Goes down from 11 points by halves until the caption fits with 8 pixels to spare, and stops
    // at 7 even if it does not.
    while (font.pointSizeF() > 7 && QFontMetrics(font).horizontalAdvance(u"انتخاب آزمودني"_s) > place.width() - 8)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    return Controls::tightButton(parent, QLatin1String(name), text, font, place);
}
}

Frmpas2::Frmpas2(QWidget* parent)
    : AnswerWindow(parent)
{
    setObjectName(QStringLiteral("Frmpas2"));
    setWindowTitle(QString());
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint);
    setFixedSize(Tw(10410), Tw(9585));
    setModal(true);

    Adodc2 = new RecordView(DbFile::Main, Tables::Answer::name, this);
    Adodc8 = new RecordView(DbFile::Main, Tables::IDE::name, this);

    Frame3 = new QFrame(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame3->setFrameShape(QFrame::NoFrame);
    Frame3->setGeometry(TwRect(90, -135, 10185, 600));
    SkinLabel1 = Controls::skinLabel(Frame3, u"SkinLabel1"_s,
        u"جهت گزينه هيچ عدد صفر  ، گزينه کمي عدد 1 ، گزينه تاحدي عدد 2 ، گزينه اندکي زياد عدد 3 "
        u"، گزينه به شدت عدد 4 را وارد نماييد"_s,
        Fonts::nazanin(10), TwRect(45, 225, 10095, 375));
    SkinLabel1->setAlignment(Qt::AlignCenter);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setStyleSheet(QStringLiteral("QGroupBox#Frame1 { background-color: rgb(192,192,255); margin-top: 0; }"));
    static const int labelLeft[5] = { 315, 1755, 3195, 4635, 6075 };
    static const int boxLeft[5] = { 720, 2160, 3600, 5040, 6480 };
    for (int i = 1; i <= 90; ++i) {
        const int c = (i - 1) / 20, r = (i - 1) % 20;
        const int top = r < 10 ? 495 + 360 * r : 4365 + 360 * (r - 10);
        auto* box = new QLineEdit(Frame1);
        box->setObjectName(QStringLiteral("Txt1_%1").arg(i));
        box->setGeometry(TwRect(boxLeft[c], top, 465, 375));
        box->setAlignment(Qt::AlignCenter);
        box->setFont(Fonts::sansSerif(12));
        box->setMaxLength(1);
        // Pasted and dropped text obeys the entry rule too; the menu is not offered.
        box->setContextMenuPolicy(Qt::NoContextMenu);
        EntryFilter::install(box, &IsAnswerChar, [](QWidget*) { QApplication::beep(); });
        box->installEventFilter(this); // runs first: every key makes the mode typing
        auto* label = Controls::buddyLabel(Frame1, QStringLiteral("SkinLbl1_%1").arg(i), QString(), box);
        label->setProperty("skinLabel", true);
        label->setFont(Fonts::nazanin(10));
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(TwRect(labelLeft[c], top, 420, 330));
        auto* bound = Controls::hiddenBox(Frame1, QStringLiteral("Txt2_%1").arg(i));
        Txt1[i] = box;
        SkinLbl1[i] = label;
        Txt2[i] = bound;
        connect(box, &QLineEdit::textChanged, this, [this, i] { entryChanged(i); });
        connect(bound, &QLineEdit::textChanged, this, [this, i] { boundChanged(i); });
    }

    Text7 = Controls::hiddenBox(this, u"Text7"_s);
    Text8 = Controls::hiddenBox(this, u"Text8"_s);
    Binding::bind(Text7, Adodc8, Tables::IDE::FName);
    Binding::bind(Text8, Adodc8, Tables::IDE::LName);

    Text10 = new QLineEdit(this);
    Text10->setObjectName(QStringLiteral("Text10"));
    Text10->setGeometry(TwRect(1215, 8865, 2505, 465));
    Text10->setFrame(false);
    Text10->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    Text10->setEnabled(false);
    Text10->setReadOnly(true);
    Text10->setFont(Fonts::sansSerif(12));
    Text4 = new QLineEdit(this);
    Text4->setObjectName(QStringLiteral("Text4"));
    Text4->setAccessibleName(u"كد آزمودني"_s);
    Text4->setGeometry(TwRect(3765, 8865, 855, 465));
    Text4->setAlignment(Qt::AlignCenter);
    Text4->setFont(Fonts::sansSerif(12));
    Command3 = button(this, "Command3", u"انتخاب آزمودني"_s, 4725);
    Command1 = button(this, "Command1", u"ذخيره"_s, 6660);
    Command2 = button(this, "Command2", u"خروج"_s, 7980);

    // The answers in the order of the items, then the bottom row right to left.
    QList<QWidget*> order;
    for (int i = 1; i <= 90; ++i)
        order << Txt1[i];
    order << Command2 << Command1 << Command3 << Text4;
    Controls::setTabOrder(order);
    // The sheet opens on the code box: a subject is chosen first.
    Text4->setFocus();

    connect(Command3, &QPushButton::clicked, this, &Frmpas2::select);
    connect(Text4, &QLineEdit::returnPressed, this, &Frmpas2::select);
    connect(Command1, &QPushButton::clicked, this, &Frmpas2::save);
    connect(Command2, &QPushButton::clicked, this, &Frmpas2::reject);
}

// Meant to run once, since a further call would bind the ninety boxes again.
bool Frmpas2::load()
{
    if (!Notices::openViews(this, { Adodc2, Adodc8 }))
        return false;
    WindowPlacement::place(this, QPoint(Tw(2340), Tw(260)));
    Frame1->setGeometry(TwRect(1170, 540, 8025, 8220));
    // No box can be typed in until select has opened a subject and shows the frame.
    Frame1->hide();
    SkinNumber = Skin::ApplySavedSkin(this);
    for (int i = 1; i <= 90; ++i) {
        Txt2[i]->hide();
        SkinLbl1[i]->setText(QString::number(i));
        Txt1[i]->setMaxLength(1);
        Binding::bind(Txt2[i], Adodc2, QString::number(i));
    }
    return true;
}

// Sees the events of the Txt1 boxes. Returning true keeps an event from the box; returning false
// passes it on to the entry filter and then the box.
bool Frmpas2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Ctrl+V and the like come to the box as keys, to be refused there.
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
            event->accept();
            return true;
        }
        // Not yet the keystroke: the KeyPress that follows is the one that sets the mode.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* ke = static_cast<QKeyEvent*>(event);
    switch (ke->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        // They leave m_typing as it was, so moving about in a freshly opened subject does not
        // start the typing mode.
        return false; // keys that type nothing
    default:
        break;
    }
    // Stays on until the next select, and is set even for a key refused below.
    m_typing = true;
    if (ke->matches(QKeySequence::Paste))
        return false; // the entry filter pastes what the rule lets in
    const bool control = ke->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    // Emptying a box counts as an entry: entryChanged stores the empty text, commits and moves on,
    // just as for a digit.
    if (ke->key() == Qt::Key_Backspace)
        return false;
    if (!control && IsAnswerDigit(ke->text()))
        return false;
    // Letters, the digits 5 to 9 and Enter end here; swallowing Enter also keeps it from reaching
    // the dialog.
    QApplication::beep();
    return true;
}

// Typing 3 in box 12 sets Txt2[12] to "3", commits the row and selects the content of box 13.
void Frmpas2::entryChanged(int i)
{
    if (m_mirroring)
        return;
    // The value goes into the row first, so every commit holds the last key typed.
    const QString t = Txt1[i]->text();
    if (t.isEmpty() || IsAnswerDigit(t)) {
        // Without the flag, boundChanged would answer this setText by writing to Txt1 while its
        // own change is still being handled.
        m_mirroring = true;
        Txt2[i]->setText(t);
        m_mirroring = false;
    }
    // A change made before any key, such as dropped text, is copied to the bound box but neither
    // commits nor moves the focus.
    if (!m_typing)
        return;
    commitAnswers(Adodc2);
    // Box 90 is the last, so the focus stays there.
    if (i < 90) {
        Txt1[i + 1]->setFocus(Qt::OtherFocusReason);
        // Selected, so that the next digit replaces the old one; a full box of length 1 would
        // otherwise take no more.
        Txt1[i + 1]->selectAll();
    }
}

// Runs when the row behind Adodc2 brings another value: a stored 3 shows as "3", a stored 7 as an
// empty box.
void Frmpas2::boundChanged(int i)
{
    if (m_mirroring)
        return;
    const QString t = Txt2[i]->text();
    QString shown;
    if (!t.isEmpty()) {
        const double v = NumberFromText(t);
        for (int k = 0; k <= 4; ++k)
            if (v == k)
                shown = QString::number(k);
        // Any other stored text shows as an empty box and stays stored until typed over.
    }
    // The flag makes entryChanged ignore this setText. Without it, the empty box shown for a
    // stored 7 would be copied back and wipe that value.
    m_mirroring = true;
    Txt1[i]->setText(shown);
    m_mirroring = false;
}

void Frmpas2::select()
{
    // Loading another subject is not typing; the next key in a box turns the mode on again.
    m_typing = false;
    const QString code = Text4->text();
    if (code.isEmpty()) {
        AutoCloseMessage(this, EmptyCodeNotice());
        return;
    }
    // Leaving the open subject: what was typed for them is written first.
    if (Adodc2->hasPendingChange() && !commitAnswers(Adodc2))
        return;
    // Whatever happens next, the boxes no longer show the subject of before: a failed
    // selection must never leave them editing that row under the new code.
    closeSubject();
    // Also brings the names into Text7 and Text8, which are joined for display at the end.
    Adodc8->Filter(Tables::Code, code);
    if (!Adodc8->holdsRow()) {
        AutoCloseMessage(this, CodeNotRegisteredNotice());
        return;
    }
    QString error;
    // The ninety boxes need a row to edit. This comes after the check in IDE, so a mistyped code
    // adds no Answer row.
    if (!AnswerStore().ensureRow(code, &error)) {
        Notices::answersNotSaved(this, DbFile::Main, error);
        return;
    }
    // Set before Refresh, which then reads this subject's row and so refills the bound boxes.
    Adodc2->setOpenRestriction(Tables::Code, code);
    if (!Adodc2->Refresh()) {
        Notices::readFailed(this, Adodc2);
        return;
    }
    // Set once all the steps have succeeded; save relies on it to know that a subject is open.
    m_selected = code;
    Text10->setText(Text7->text() + QLatin1Char(' ') + Text8->text());
    Frame1->show();
}

// Leaves the code in Text4 as typed, so the user can correct it and try again.
void Frmpas2::closeSubject()
{
    m_selected.clear();
    Frame1->hide();
    Text10->clear();
}

void Frmpas2::save()
{
    // No subject open (none yet, or the last selection failed): nothing to save.
    if (Text4->text().isEmpty() || m_selected.isEmpty()) {
        AutoCloseMessage(this, u"ابتدا کدآزمودني مورد نظر را وارد نموده سپس روي انتخاب آزمودني کليک كنيد"_s);
        return;
    }
    // Writes the row that select opened, whatever Text4 says by now. Keyed entries were committed
    // as they came; this also takes in changes that were not, such as dropped text.
    if (!commitAnswers(Adodc2))
        return;
    AutoCloseMessage(this, u"تغييرات با موفقيت ذخيره گرديد"_s);
}

// Every way out (خروج, Esc, the close box) writes what was typed.
bool Frmpas2::mayClose() { return commitOrConfirmClose(Adodc2); }
