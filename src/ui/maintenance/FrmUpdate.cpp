/*
 * Shows the program's version and, on request, asks the update host whether there is a newer one.
 * check() starts one UpdateCheck and returns at once; its finished signal brings the result to
 * checked(), which puts the window back in order and then reports. m_check is the state they
 * share: it is set exactly while a question is open, and the wait cursor is on for the same span,
 * so cursor and pointer must be changed together.
 */
#include "ui/maintenance/FrmUpdate.h"

#include "core/Twips.h"
#include "core/Version.h"
#include "ui/common/WindowPlacement.h"
#include "ui/common/Controls.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Notices.h"
#include "ui/common/Skin.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

FrmUpdate::FrmUpdate(const UpdateSource& source, int timeoutMs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_source(source)
    , m_timeoutMs(timeoutMs)
{
    setObjectName(u"FrmUpdate"_s);
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(Tw(5040), Tw(3300));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Label1 = Controls::skinLabel(this, u"Label1"_s, {}, Fonts::arial(14), TwRect(240, 240, 4560, 495));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setLayoutDirection(Qt::LeftToRight);
    SkinLabel1 = Controls::skinLabel(this, u"SkinLabel1"_s,
        u"جهت به روز رساني نرم افزار ابتدا اتصال به اينترنت را چک کنيد سپس روي دکمه آپديت کليک کنيد"_s,
        Fonts::nazanin(11), TwRect(240, 840, 4560, 900));
    SkinLabel1->setWordWrap(true);
    SkinLabel1->setAlignment(Qt::AlignCenter);
    Command1 = Controls::button(
        this, u"Command1"_s, u"بررسي آپديت جديد"_s, Fonts::nazanin(11), TwRect(2640, 2040, 2160, 495));
    Command2 = Controls::button(this, u"Command2"_s, u"خروج"_s, Fonts::nazanin(11), TwRect(240, 2040, 2160, 495));
    // Buttons in a QDialog are auto-default unless told otherwise; with this off, Enter does not
    // start a check or close the window.
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &FrmUpdate::check);
    // Esc rejects the dialog, as the exit button does.
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    // The load.
    setWindowTitle(Program::VersionText());
    Label1->setText(Program::VersionText());
    WindowPlacement::place(this, QPoint(Tw(4085), Tw(2745)));
    Skin::ApplySavedSkin(this);
}

FrmUpdate::~FrmUpdate()
{
    // Closed while asking: the question goes with the window, the cursor comes back.
    if (m_check)
        QApplication::restoreOverrideCursor();
}

void FrmUpdate::check()
{
    // A second check would overwrite m_check and push a second wait cursor that a single restore
    // does not take off.
    if (m_check)
        return;
    // An empty connected function counts as no connection; calling it would throw
    // std::bad_function_call.
    if (!m_source.connected || !m_source.connected()) {
        Dialogs::message(this, u"ارتباط شما با اينترنت برقرار نمي باشد "_s, u"پيام"_s, QMessageBox::Information);
        setWindowTitle(Program::VersionText());
        return;
    }
    setWindowTitle(u"Please wait..."_s);
    // The window stays live while the host is asked; one question at a time.
    Command1->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_check = new UpdateCheck(m_source, m_timeoutMs, this);
    // Connected before start(), so that even a result given during start() is received.
    connect(m_check, &UpdateCheck::finished, this, [this](UpdateCheck::Result r) { checked(r); });
    m_check->start();
}

void FrmUpdate::checked(UpdateCheck::Result result)
{
    // This runs inside the check's own finished signal, so the sender may not be deleted on the
    // spot; deleteLater waits for the event loop.
    m_check->deleteLater();
    // Cleared at once, so that isChecking() is false again and the destructor does not restore the
    // cursor a second time.
    m_check = nullptr;
    // Everything is put back before the switch, since the messages below wait for the user and
    // should not do so under a wait cursor and a "Please wait..." title.
    QApplication::restoreOverrideCursor();
    Command1->setEnabled(true);
    setWindowTitle(Program::VersionText());
    switch (result) {
    case UpdateCheck::Result::Newer:
        // The dialog is closed first, so the download window is asked for when this one is already
        // out of the way.
        accept();
        emit downloadRequested();
        return;
    case UpdateCheck::Result::UpToDate:
        Dialogs::message(this, u"شما آخرين ورژن نرم افزار را داريد  "_s, u"پيام"_s, QMessageBox::Information);
        return;
    case UpdateCheck::Result::Failed:
        Notices::failure(this, u"بررسي نسخه جديد انجام نشد."_s,
            u"پاسخ درستي از سرور بروزرساني دريافت نشد؛ اتصال به اينترنت را بررسي کنيد و دوباره امتحان کنيد."_s);
        return;
    }
}
