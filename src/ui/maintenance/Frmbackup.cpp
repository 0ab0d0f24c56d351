#include "ui/maintenance/Frmbackup.h"

#include "core/BidiText.h"
#include "core/Reason.h"
#include "core/Settings.h"
#include "core/ShamsiDate.h"
#include "core/Twips.h"
#include "core/Version.h"
#include "services/Backup.h"
#include "ui/common/WindowPlacement.h"
#include "ui/common/Controls.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Notices.h"
#include "ui/common/Skin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {
// The suffix here must stay the same as the one defaultBackupName appends, or the dialogs would
// not list the backups made under the default name.
const QString kFilter = u"Database Backup (*.mdbB)"_s;
const QString kCopyFailed = u"اشکال در ايجاد نسخه پشتيباني"_s;

QString title() { return QString::fromLatin1(Program::Title); }
// Without an AM/PM mark "h" counts from 0 to 23: five past nine is "9.05", half past two in the
// afternoon "14.30". The dot matters because the text goes into a file name, where Windows allows
// no colon.
QString timeNow() { return QTime::currentTime().toString(u"h.mm"_s); }

// file as chosen; its companion beside the file it names when it is a link.
QString refusalText(Backup::Refusal r, const QString& file, const QString& source)
{
    const QString path = BidiText::ltr(file);
    const QString companion = BidiText::ltr(Backup::companionPath(source.isEmpty() ? file : source));
    switch (r) {
    case Backup::Refusal::Missing:
        return u"فايل «%1» پيدا نشد."_s.arg(path);
    case Backup::Refusal::NotDatabase:
    case Backup::Refusal::WrongShape:
        return u"فايل «%1» نسخه پشتيبان اين برنامه نيست."_s.arg(path);
    case Backup::Refusal::Damaged:
        return u"فايل «%1» آسيب ديده است."_s.arg(path);
    case Backup::Refusal::CompanionDamaged:
        return u"فايل نتايج همراه اين نسخه پشتيبان («%1») آسيب ديده است."_s.arg(companion);
    case Backup::Refusal::CompanionOfAnotherBackup:
        return u"فايل نتايج کنار اين نسخه پشتيبان («%1») از همين نسخه پشتيبان نيست."_s.arg(companion);
    case Backup::Refusal::Unreadable:
        return u"فايل «%1» خوانده نشد. %2 اين فايل را روي ديسک ديگري کپي کنيد و از آنجا بازيابي کنيد."_s.arg(
            path, Reason::systemCause(EIO));
    case Backup::Refusal::CompanionUnreadable:
        return u"فايل نتايج همراه اين نسخه پشتيبان («%1») خوانده نشد. %2"_s.arg(companion, Reason::systemCause(EIO));
    case Backup::Refusal::ProgramFile:
        return u"فايل «%1» يا فايل نتايج کنار آن، خود از فايل هاي بانک اطلاعاتي برنامه است و نسخه پشتيبان اين برنامه نيست."_s
            .arg(path);
    case Backup::Refusal::None:
        break;
    }
    return {};
}
}

QString Frmbackup::helpText()
{
    static const char16_t* lines[] = {
        u"اين قسمت از برنامه جهت پشتيبان گيري و ",
        u"برگرداندن  برنامه به حالت قبلي باستفاده از فايل پشتيبان ",
        u"روش کار به اين صورت مي باشد که ابتدا بايد ",
        u"روي دکمه کنار بکاپ کليک کرده دريچه اي باز مي شود ",
        u"بعد محلي که بکاپ را مي خواهيم ذخيره نماييم ",
        u"مشخص مي کنيم و روي دکمه ذخيره کليک مي ",
        u"کنيم دريچه بسته ميشود بعد رويدکمه بکاپ ",
        u"کليک مي کنيم تا پيغام نسخه پشتيبان تهيه گرديد نمايان گردد",
        u"سعي کنيد هر ازگاهي از برنامه خود بکاپ گيري کرده تا در صورتي که برنامه دچار مشکل کردد و ",
        u"يا نياز به تعويض ويندوز داشتيد پس از نصب ",
        u"مجدد برنامه بتوانيد اطلاعات خود را به حالت قبل ",
        u"برگردانيد توجه: در صورتيکه نياز به تعويض ويندوز ",
        u"داريد فايل پشتيبان از برنامه خود تهيه نموده و ",
        u"آنرا در محلي غير از درايوي که ويندوز را در آن ",
        u"نصب مي کنيد ذخيره نماييد و پس از نصب ويندوز آنرا بازيابي نماييد روش بازيابي کردن اطلاعات",
        u"ابتدا روي دکمه کنار رستور کليک کرده دريچه ",
        u"اي باز مي شود آخرين فايل پشتيباني را که ذخيره  نموده ايد انتخاب کرده روي اوپن کليک کرده ",
        u"سپس روي دکمه رستور کليک نماييد دريچه اي باز ",
        u"مي شود که آيا ميخواهيد اطلاعات را بازيابي کنيد ",
        u"روي بله کليک کنيد تا پيغام بازيابي اطلاعات ",
        u"انجام شد نمايان گردد",
        u"موفق و پيروز باشيد",
    };
    QString text;
    // Each line gets its own break, the last one too, so the help ends with an empty line.
    for (const char16_t* l : lines)
        text += QString::fromUtf16(l) + u"\r\n"_s;
    return text;
}

Frmbackup::Frmbackup(const QString& programFolder, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint)
    , m_folder(programFolder)
{
    setObjectName(u"Frmbackup"_s);
    setWindowTitle(u"Back up ...  Reastor"_s);
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Tw(8130), Tw(3000));

    const QFont font = Fonts::nazanin(11);
    const QFont latin = Fonts::arial(10);
    Label1 = Controls::skinLabel(this, u"Label1"_s, {}, font, TwRect(6240, 120, 1680, 375));
    Label3 = Controls::skinLabel(this, u"Label3"_s, {}, font, TwRect(4440, 120, 1680, 375));
    Label3->hide(); // carries the date of the load for the default name
    Label2 = Controls::skinLabel(this, u"Label2"_s, {}, font, TwRect(5160, 120, 960, 375));

    // Right to left: the path box on the right, its "---" and the action on the left.
    Text1 = Controls::lineEdit(this, u"Text1"_s, TwRect(2760, 660, 5160, 375));
    Text1->setAccessibleName(u"مسير فايل پشتيبان"_s);
    Text1->setLayoutDirection(Qt::LeftToRight);
    b1 = Controls::button(this, u"b1"_s, u"---"_s, latin, TwRect(2160, 660, 495, 375));
    b1->setAccessibleName(u"انتخاب فايل پشتيبان"_s);
    VisualButtonEx2 = Controls::button(this, u"VisualButtonEx2"_s, u"BACKUP"_s, latin, TwRect(240, 630, 1800, 435));

    Text2 = Controls::lineEdit(this, u"Text2"_s, TwRect(2760, 1320, 5160, 375));
    Text2->setAccessibleName(u"مسير فايل بازيابي"_s);
    Text2->setLayoutDirection(Qt::LeftToRight);
    b2 = Controls::button(this, u"b2"_s, u"---"_s, latin, TwRect(2160, 1320, 495, 375));
    b2->setAccessibleName(u"انتخاب فايل بازيابي"_s);
    VisualButtonEx3 = Controls::button(this, u"VisualButtonEx3"_s, u"REASTOR"_s, latin, TwRect(240, 1290, 1800, 435));

    Command1 = Controls::button(this, u"Command1"_s, u"خروج"_s, font, TwRect(240, 2040, 1800, 435));
    Command3 = Controls::button(this, u"Command3"_s, u"راهنما"_s, font, TwRect(2160, 2040, 1800, 435));

    Frame1 = new QFrame(this);
    Frame1->setObjectName(u"Frame1"_s);
    Frame1->setFrameShape(QFrame::NoFrame);
    Frame1->setAutoFillBackground(true);
    Frame1->setGeometry(TwRect(120, 120, 7890, 2760));
    Text4 = Controls::multiLineBox(Frame1, u"Text4"_s);
    Text4->setAccessibleName(u"راهنما"_s);
    Text4->setReadOnly(true);
    Text4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text4->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text4->setFont(font);
    Text4->setGeometry(TwRect(120, 120, 7650, 2040));
    Text4->setPlainText(helpText());
    for (QTextBlock b = Text4->document()->begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        f.setAlignment(Qt::AlignRight);
        QTextCursor(b).setBlockFormat(f);
    }
    Command2 = Controls::button(Frame1, u"Command2"_s, u"خروج"_s, font, TwRect(120, 2220, 1800, 435));
    Frame1->hide();
    Controls::coverWhileShown(Frame1);
    // The help frame, when open, lies over the rest; below, each row right to left.
    Controls::setTabOrder(
        { Text4, Command2, Text1, b1, VisualButtonEx2, Text2, b2, VisualButtonEx3, Command3, Command1 });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Label2->setText(timeNow()); });

    connect(b1, &QPushButton::clicked, this, &Frmbackup::chooseBackupFile);
    connect(b2, &QPushButton::clicked, this, &Frmbackup::chooseRestoreFile);
    connect(VisualButtonEx2, &QPushButton::clicked, this, &Frmbackup::runBackup);
    connect(VisualButtonEx3, &QPushButton::clicked, this, &Frmbackup::runRestore);
    connect(Command1, &QPushButton::clicked, this, &Frmbackup::leave);
    connect(Command3, &QPushButton::clicked, this, [this] {
        Frame1->show();
        Frame1->raise();
        Text4->setFocus();
    });
    connect(Command2, &QPushButton::clicked, Frame1, &QWidget::hide);

    // The load.
    WindowPlacement::place(this, QPoint(Tw(2340), Tw(765)));
    Skin::ApplySavedSkin(this);
    Label2->setText(timeNow());
    Label1->setText(ShamsiDate(QDate::currentDate(), 4));
    Label3->setText(Label1->text());
    Timer1->start();
}

QString Frmbackup::defaultBackupName() const
{
    // Built from the label texts, not from the clock, so it must be called after the constructor
    // has filled them. Whatever they show becomes part of a file name, so a new date or time
    // format must keep to characters a file name may hold.
    return u"Ashvel  "_s + u"در تاريخ"_s + Label3->text() + u" ساعت)"_s + Label2->text() + u")"_s + u".mdbB"_s;
}

void Frmbackup::chooseBackupFile()
{
    QString error;
    // The dialog opens in this folder, so it has to exist first; if it cannot be made, the reason
    // is shown and no dialog comes up.
    if (!Backup::ensureBackFolder(m_folder, &error)) {
        Dialogs::message(this, error, u"Error"_s, QMessageBox::Warning);
        return;
    }
    const QString chosen
        = Dialogs::saveFileIn(this, windowTitle(), Backup::backFolder(m_folder), defaultBackupName(), kFilter);
    // An empty answer means no file was chosen, and a path already in the box is kept.
    if (!chosen.isEmpty())
        Text1->setText(chosen);
}

void Frmbackup::chooseRestoreFile()
{
    QString error;
    // The folder is made here as well, so that a restore tried before any backup still has a place
    // to open in.
    if (!Backup::ensureBackFolder(m_folder, &error)) {
        Dialogs::message(this, error, u"Error"_s, QMessageBox::Warning);
        return;
    }
    const QString chosen = Dialogs::openFileName(this, windowTitle(), Backup::backFolder(m_folder), kFilter);
    if (!chosen.isEmpty())
        Text2->setText(chosen);
}

void Frmbackup::copyFailed(const QString& description)
{
    Dialogs::message(this, kCopyFailed + u"\r\n"_s + description, title(), QMessageBox::Critical);
}

void Frmbackup::runBackup()
{
    if (m_copying)
        return; // one copy at a time
    const QString path = Text1->text();
    if (path.isEmpty()) {
        Dialogs::message(this, u"لطفا مسير تهيه نسخه پشتيبان را وارد کنيد"_s, u"خطا"_s, QMessageBox::Warning);
        return;
    }
    if (QFileInfo::exists(path)) {
        const auto answer = Dialogs::message(this,
            u"فايل پشتيباني با اين نام قبلا ايجاد شده آيا ميخواهيد اين فايل را جايگزين کنيد؟"_s, title(),
            QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            Dialogs::message(this, u"عدم موفقيت در تهيه نسخه پشتيبان"_s, title(), QMessageBox::Information);
            return;
        }
    }
    m_copying = true;
    QString error, notice;
    const bool ok = Backup::backup(
        m_folder, path, &error, [] { QCoreApplication::processEvents(); }, &notice);
    m_copying = false;
    if (!ok) {
        copyFailed(error);
        return;
    }
    if (!notice.isEmpty())
        Notices::warning(this, notice);
    Dialogs::message(this, u"نسخه پشتيبان تهيه گرديد"_s, title());
    finish();
}

void Frmbackup::runRestore()
{
    if (m_copying)
        return;
    const QString path = Text2->text();
    if (path.isEmpty()) {
        Dialogs::message(this, u"لطفا مسير فايل مربوطه را وارد کنيد"_s, u"خطا"_s, QMessageBox::Warning);
        return;
    }
    const auto answer = Dialogs::message(this, u"آيا ميخواهيد اطلاعات را بازيابي کنيد؟"_s, title(), QMessageBox::NoIcon,
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        Dialogs::message(this, u"عدم موفقيت در بازيابي اطلاعات "_s, title());
        return;
    }
    m_copying = true;
    const Backup::Inspection ins = Backup::inspect(m_folder, path);
    if (!ins.ok()) {
        m_copying = false;
        Notices::failure(this, u"بازيابي انجام نشد و بانک اطلاعاتي برنامه تغيير نکرد."_s,
            refusalText(ins.refusal, path, ins.source));
        return;
    }
    if (!ins.sameAsMain && !ins.hasCompanion)
        Notices::warning(this,
            u"نتايج آزمودني ها در اين نسخه پشتيبان نيست؛ فقط آزمودني ها، پاسخ ها و متن سوال ها بازيابي مي شوند."_s
                + u" نتايج کنوني کنار گذاشته مي شوند (در نسخه «%1» پوشه %2 مي مانند)، تا نتيجه هيچ کس کنار "
                  u"آزمودني ديگري ننشيند؛ آزمودني هاي بازيابي شده را دوباره نمره گذاري کنيد."_s.arg(
                      BidiText::ltr(u"Before restore"_s), BidiText::ltr(u"Back"_s)));
    const Backup::RestoreResult r = Backup::restore(m_folder, ins, [] { QCoreApplication::processEvents(); });
    m_copying = false;
    if (!r.ok) {
        if (r.refusal != Backup::Refusal::None)
            Notices::failure(this, u"بازيابي انجام نشد و بانک اطلاعاتي برنامه تغيير نکرد."_s,
                refusalText(r.refusal, path, ins.source));
        else
            copyFailed(r.error);
        return;
    }
    if (!r.notice.isEmpty())
        Notices::warning(this, r.notice);
    Dialogs::message(this, u"بازيابي اطلاعات انجام شد"_s, title());
    finish();
}

void Frmbackup::finish()
{
    // Set before the signal: ending the program may close this window while endProgram is still
    // being handled, and closeEvent must then not emit it again. The close() below finds the flag
    // set for the same reason.
    if (m_ended)
        return;
    m_ended = true;
    emit endProgram();
    close();
}

void Frmbackup::leave()
{
    // The way out for both the exit button and Esc; during a copy it does nothing, so the copy is
    // not cut short.
    if (m_copying)
        return;
    finish();
}

void Frmbackup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Frmbackup::closeEvent(QCloseEvent* event)
{
    // An ignored event keeps the window open, and with it the object whose method is still running
    // the copy; closing would delete it.
    if (m_copying) {
        event->ignore();
        return;
    }
    event->accept();
    // True for a close that did not come through finish(), such as the title bar's close box: it
    // ends the program just as the exit button does.
    if (!m_ended) {
        m_ended = true;
        emit endProgram();
    }
}
