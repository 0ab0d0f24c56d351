/*
 * Copies the 90 answers of a filled Excel template into one subject's row of the database. The
 * buttons lead through it in order: selectSubject() fixes the code and makes sure the row exists,
 * readWorkbook() fills the hidden TxtKLID fields, and save() writes those fields to the row. The
 * first two each enable the button of the next step. m_unsaved is true from a successful read
 * until the answers are stored, and mayClose() uses it to offer a save before the window goes.
 */
#include "ui/capture/FrmFaile.h"
#include "services/BlankTemplate.h"
#include "platform/Desktop.h"
#include "core/ProgramFolder.h"

#include "ui/common/AskSubjectCode.h"
#include "data/AnswerStore.h"
#include "data/Binding.h"
#include "ui/common/Controls.h"
#include "ui/common/Notices.h"
#include "data/Database.h"
#include "ui/common/Dialogs.h"
#include "data/RecordView.h"
#include "core/Settings.h"
#include "ui/common/Skin.h"
#include "core/Twips.h"
#include "services/TemplateImport.h"
#include "ui/common/WindowPlacement.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
const QString kCrLf = QStringLiteral("\r\n");

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QRect& r)
{
    return Controls::tightButton(parent, QLatin1String(name), text, Fonts::nazanin(12), r);
}

QString ReadFailedText()
{
    return u"اين فايل دستكاري شده و يا اشتباه انتخاب شده است"_s + kCrLf + u" لطفا فايل اصلي را از سايت دانلود كنيد "_s
        + kCrLf + kCrLf + u" آدرس سايت "_s + kCrLf + QLatin1Char(' ') + QLatin1String(Settings::TemplateSite)
        + QLatin1Char(' ');
}
}

FrmFaile::FrmFaile(QWidget* parent)
    : AnswerWindow(parent)
{
    setObjectName(QStringLiteral("FrmFaile"));
    setWindowTitle(QString());
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint);
    setModal(true);

    Adodc5 = new RecordView(DbFile::Main, Tables::IDE::name, this);

    SkinLabel2 = Controls::skinLabel(
        this, u"SkinLabel2"_s, u": نام آزمودني"_s, Fonts::nazanin(12), TwRect(5370, 210, 1410, 480));
    SkinLblName
        = Controls::skinLabel(this, u"SkinLblName"_s, QString(), Fonts::nazanin(12), TwRect(105, 210, 5205, 480));
    SkinLabel2->setBuddy(SkinLblName);
    // These hidden labels are bound to the name fields of Adodc5; the visible SkinLblName is
    // filled by selectSubject() instead.
    LblName = new QLabel(this);
    LblName->setObjectName(QStringLiteral("LblName"));
    LblName->hide();
    lblFmaily = new QLabel(this);
    lblFmaily->setObjectName(QStringLiteral("lblFmaily"));
    lblFmaily->hide();
    Binding::bind(LblName, Adodc5, Tables::IDE::FName);
    Binding::bind(lblFmaily, Adodc5, Tables::IDE::LName);

    Print_Btn = button(this, "Print_Btn", u"انتخاب آزمودني"_s, TwRect(4815, 990, 1470, 990));
    Send_BtnExcel = button(this, "Send_BtnExcel", u"انتخاب فايل اكسل"_s, TwRect(2520, 990, 2160, 990));
    Save_Btn = button(this, "Save_Btn", u"ذخيره"_s, TwRect(1560, 990, 780, 1005));
    Exit_Btn = button(this, "Exit_Btn", u"خروج"_s, TwRect(600, 990, 720, 1005));
    Down_BtnExcel = button(this, "Down_BtnExcel", u"دانلود فايل خام اكسل"_s, TwRect(2415, 2625, 2160, 510));
    Send_BtnExcel->setEnabled(false);
    Save_Btn->setEnabled(false);

    // The buffer lies outside the visible area and is never shown.
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(Tw(7200), 0, 10, 10);
    Frame1->hide();
    for (int i = 1; i <= 90; ++i) {
        // The index is the item number, so TxtKLID[1] holds item 1. As children of the hidden
        // Frame1 the fields stay unseen with it.
        TxtKLID[i] = new QLineEdit(Frame1);
        TxtKLID[i]->setObjectName(QStringLiteral("TxtKLID_%1").arg(i));
    }

    connect(Print_Btn, &QPushButton::clicked, this, &FrmFaile::selectSubject);
    connect(Send_BtnExcel, &QPushButton::clicked, this, &FrmFaile::readWorkbook);
    connect(Save_Btn, &QPushButton::clicked, this, [this] { save(); });
    // reject() ends in AnswerWindow::done(), so this button passes through mayClose() too.
    connect(Exit_Btn, &QPushButton::clicked, this, &FrmFaile::reject);
    connect(Down_BtnExcel, &QPushButton::clicked, this, &FrmFaile::openTemplateAddress);
}

// To be called before the window is shown; on false the failure has been reported and the window
// must stay closed.
bool FrmFaile::load()
{
    setFixedSize(Tw(6990), Tw(4875));
    WindowPlacement::place(this, QPoint(Tw(2855), Tw(2820)));
    SkinNumber = Skin::ApplySavedSkin(this);
    if (!Notices::openViews(this, { Adodc5 }))
        return false;
    for (int i = 1; i <= 90; ++i)
        TxtKLID[i]->setVisible(true);
    return true;
}

void FrmFaile::selectSubject()
{
    QString code;
    if (AskSubjectCode(this, QStringLiteral(" Plese Insert Code "), QStringLiteral("Enter Code "), Adodc5, &code)
        != CodePrompt::Ok)
        return; // the subject selected before, if any, stays selected
    QString error;
    // save() reports NoRow for a code without an answer row, so the row is ensured here, before a
    // workbook can be read. If that fails, m_code, the shown name and the buttons keep their
    // earlier state.
    if (!AnswerStore().ensureRow(code, &error)) {
        Notices::answersNotSaved(this, DbFile::Main, error);
        return;
    }
    m_code = code;
    // Answers read earlier belong to the previous subject. Clearing the flag and disabling
    // Save_Btn keeps them from being stored under the new code; a workbook must be read again
    // first.
    m_unsaved = false;
    SkinLblName->setText(Adodc5->value(Tables::IDE::FName) + QLatin1Char(' ') + Adodc5->value(Tables::IDE::LName));
    Send_BtnExcel->setEnabled(true);
    Save_Btn->setEnabled(false);
}

void FrmFaile::readWorkbook()
{
    const QString path
        = Dialogs::openFileName(this, u"انتخاب فايل اكسل"_s, QString(), QStringLiteral("xlsx (*.xlsx);;xls (*.xls)"));
    if (path.isEmpty()) {
        Dialogs::message(this, u" عمليات با مشکل مواجه شده است "_s, QStringLiteral("Error A3"), QMessageBox::Warning);
        return;
    }
    // All or nothing: a refused file leaves the buffer and the save button as they were.
    const TemplateAnswers read = ReadTemplateAnswers(path, QString::fromLatin1(Settings::TemplateSheetName));
    if (!read.ok) {
        // A missing marker gets a fixed text. Refused answers show the reader's own message, which
        // names the items. Other errors, such as an unreadable file or an error value in a cell,
        // add the advice of ReadFailedText() to the reader's message.
        switch (read.error) {
        case WorkbookError::MarkerMissing:
            Dialogs::message(
                this, u" فايل انتخاب شده قابل بارگذاري نيست "_s, QStringLiteral("Error A1"), QMessageBox::Information);
            break;
        case WorkbookError::BadAnswers:
            Dialogs::message(this, read.message, QStringLiteral("Error A4"), QMessageBox::Warning);
            break;
        default:
            Dialogs::message(this, read.message + kCrLf + kCrLf + ReadFailedText(), QStringLiteral("Error A4"),
                QMessageBox::Information);
            break;
        }
        return;
    }
    // The list counts from 0 and the fields from 1: item 1 comes from index 0 and item 90 from
    // index 89.
    for (int i = 1; i <= 90; ++i)
        TxtKLID[i]->setText(read.answers.value(i - 1));
    m_unsaved = true;
    Dialogs::message(this, u"  داده ها با موفقيت وارد سيستم شدند "_s, u"پيام"_s, QMessageBox::Information);
    Save_Btn->setEnabled(true);
}

// The 90 answers go into the subject's row in one transaction: all or none.
bool FrmFaile::save()
{
    QStringList answers;
    for (int i = 1; i <= 90; ++i)
        answers << TxtKLID[i]->text().trimmed();
    QString error;
    // Only Yes goes on past the switch. NoRow and Failed return with m_unsaved as it was, so the
    // answers stay in the fields and saving can be tried again.
    switch (AnswerStore().saveAll(m_code, answers, &error)) {
    case AnswerStore::Saved::Yes:
        break;
    case AnswerStore::Saved::NoRow:
        Dialogs::message(this,
            u"رديف پاسخ‌هاي آزمودني «%1» در بانک اطلاعاتي پيدا نشد؛ "
            u"چيزي "
            u"ذخيره "
            u"نشد."_s.arg(m_code),
            QStringLiteral("Ashvel"), QMessageBox::Critical);
        return false;
    case AnswerStore::Saved::Failed:
        Notices::answersNotSaved(this, DbFile::Main, error);
        return false;
    }
    m_unsaved = false;
    Dialogs::message(this, u"اطلاعات با موفقيت ذخيره شد"_s, u"پيام"_s, QMessageBox::Warning);
    return true;
}

void FrmFaile::openTemplateAddress()
{
    // The blank template ships beside the program: a copy of it opens in the
    // desktop's program for spreadsheets, and the shipped one stays blank.
    QString copy, error;
    if (!BlankTemplate::copyForFilling(ProgramFolder::path(), Desktop::documentsFolder(), &copy, &error)) {
        Notices::failure(this, u"فايل خام اكسل آماده نشد."_s, error);
        return;
    }
    // The copy is kept when no program opens it, and the notice shows its path so that the user
    // can find it.
    if (!Dialogs::openUrl(QUrl::fromLocalFile(copy)))
        Notices::failure(this,
            u"برنامه‌اي براي باز کردن فايل اكسل پيدا نشد. فايل خام اينجا ذخيره شد:"_s,
            QDir::toNativeSeparators(copy));
}

// Every way out (خروج, Esc, the close box): answers read and not yet stored are offered for saving.
bool FrmFaile::mayClose()
{
    // The tests run from left to right: the question appears only for unsaved answers, and save()
    // runs only after a yes. The window stays open in just one case, when the user wants to save
    // and the save fails; a no closes it without storing.
    return !(m_unsaved && Notices::confirm(this, Notices::importNotSavedQuestion()) && !save());
}
