/*
 * Turns the main window's requests into open windows and links the signals of those windows to
 * further openings or to the shell. Modal windows mostly live on the stack and end with their
 * method; the modeless ones are made without a parent, listed in m_windows and deleted with this
 * object. A window that can fail to load is loaded before anything is shown or hidden, so a
 * failure leaves the caller's window as it was. Steps that must wait until the current signal
 * handler has returned are posted with a zero timer.
 */
#include "ui/main/Launchers.h"
#include "ui/main/Shell.h"
#include "ui/registry/FrmCode.h"
#include "ui/registry/SubjectListPrint.h"
#include "ui/main/Frm1.h"
#include "ui/main/About.h"
#include "ui/main/Frmravansanji.h"
#include "ui/main/exitpro.h"
#include "ui/common/AskSubjectCode.h"
#include "ui/common/Notices.h"
#include "ui/capture/FrmFaile.h"
#include "ui/capture/FrmTest.h"
#include "ui/capture/Frmpas2.h"
#include "ui/scoring/FrmkLID.h"
#include "ui/profiles/FrmNemudar.h"
#include "ui/profiles/FrmNemudar1.h"
#include "ui/profiles/FrmNemudarzooj.h"
#include "ui/profiles/ProfileOutput.h"
#include "ui/maintenance/Frmbackup.h"
#include "ui/maintenance/FrmUpdate.h"
#include "ui/maintenance/Progress.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/Twips.h"
#include "data/RecordView.h"
#include "ui/common/WindowPlacement.h"

#include <QTimer>

using namespace Qt::StringLiterals;

Launchers::Launchers(Shell& shell)
    : m_shell(shell)
{
}

Launchers::~Launchers()
{
    // The entries are QPointers, so a window that has already been deleted reads as null and its
    // delete does nothing. The handlers connected to this object still run here: deleting a
    // Progress calls m_shell.mainWindow(), so the shell must still be able to answer. m_test is
    // not in the list, since its owner widget deletes it.
    for (const QPointer<QWidget>& w : m_windows)
        delete w.data();
}

// The connections belong to the Frm1 passed in, so another main window needs its own call.
// Capturing main as a plain pointer holds because the signals come from main itself.
void Launchers::connectMainWindow(Frm1* main)
{
    connect(main, &Frm1::testRequested, this, [this, main] { openTest(main); });
    connect(main, &Frm1::scoringRequested, this, [this, main] { openScoring(main); });
    connect(main, &Frm1::subjectFileRequested, this, [this, main] { openSubjectFile(main); });
    connect(main, &Frm1::introductionRequested, this, [this, main] { openIntroduction(main); });
    connect(main, &Frm1::answerSheetRequested, this, [this, main] { openAnswerSheet(main); });
    connect(main, &Frm1::excelRequested, this, [this, main] { openExcel(main); });
    connect(main, &Frm1::aboutRequested, this, [this, main] { openAbout(main); });
    connect(main, &Frm1::updateRequested, this, [this, main] { openUpdate(main); });
    // After the main window is gone.
    connect(main, &Frm1::exitConfirmationRequested, this,
        [this] { QTimer::singleShot(0, this, [this] { openExitConfirmation(); }); });
}

void Launchers::openTest(QWidget* owner)
{
    // Touching the test window loads it, hidden, when it is not loaded.
    if (!m_test) {
        auto* w = new FrmTest(owner);
        if (!w->load()) {
            delete w;
            return;
        }
        m_test = w;
    }
    RecordView answers(DbFile::Main, Tables::Answer::name);
    QString code;
    // A cancelled prompt leaves m_test loaded, so the next request goes straight to the prompt.
    if (AskSubjectCode(owner, u" Plese Insert Code "_s, u"Enter Code "_s, &answers, &code) != CodePrompt::Ok)
        return;
    // The window is destroyed right after this call, so runFor must return only when the test is
    // over.
    m_test->runFor(code);
    // Closing unloaded it; the reset loads it again, hidden, for the next test.
    delete m_test.data();
    auto* next = new FrmTest(owner);
    // The delete has already turned m_test null. If this load fails it stays null, and the next
    // request loads a window at the top of the method.
    if (!next->load()) {
        delete next;
        return;
    }
    m_test = next;
    next->ResetForNextTest();
}

// The owner may be null: the raw profile's close handler passes null to get a scoring window
// without hiding another one.
void Launchers::openScoring(QWidget* owner)
{
    auto* w = new FrmkLID;
    w->setAttribute(Qt::WA_DeleteOnClose);
    // A file that cannot be read has been named by the load; the main window stays.
    if (!w->load()) {
        // WA_DeleteOnClose acts only when a window closes, and this one was never shown, so it is
        // deleted by hand.
        delete w;
        return;
    }
    m_windows << w;
    // The main window is looked up at closing time and may be gone by then, hence the test.
    connect(w, &FrmkLID::closed, this, [this] {
        if (Frm1* main = m_shell.mainWindow())
            main->show();
    });
    connect(
        w, &FrmkLID::rawProfileRequested, this, [this, w](const ProfileInput& subject) { openRawProfile(w, subject); });
    connect(w, &FrmkLID::normProfileRequested, this, &Launchers::openNormProfile);
    connect(w, &FrmkLID::pairProfileRequested, this, &Launchers::openPairProfile);
    connect(w, &FrmkLID::printAllRequested, w, [w] { SubjectListPrint::preview(w, nullptr, true); });
    // Shown before the owner hides, so one of the two is on screen throughout.
    w->show();
    if (owner)
        owner->hide();
}

// Meant to run once per window, when it is created and not when it is reused: a second call would
// print or export twice for one request. The image is captured at the moment of the request, with
// separate captures for print and for Word.
void Launchers::connectProfileOutput(ProfileWindow* w)
{
    connect(w, &ProfileWindow::printRequested, w,
        [w] { ProfileOutput::printSheet(w, w->captureForPrint(), w->outputProfile()); });
    connect(w, &ProfileWindow::wordExportRequested, w,
        [w] { ProfileOutput::exportToWord(w, w->captureForExport(), w->outputProfile()); });
}

// A reused window may be visible behind others, where show() alone changes nothing; raise and
// activate bring it to the front.
void Launchers::showProfile(ProfileWindow* w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

void Launchers::openRawProfile(FrmkLID* scoring, const ProfileInput& subject)
{
    // Set on every call, before the reuse test, because the close handler reads it only when the
    // profile closes. A profile opened from one scoring window and then reused by another returns
    // to the second.
    m_rawScoring = scoring;
    if (m_raw) {
        m_raw->setInput(subject);
    } else {
        auto* w = new FrmNemudar1(subject);
        // When Qt deletes the closed window, m_raw turns null and the next request builds a new
        // one.
        w->setAttribute(Qt::WA_DeleteOnClose);
        WindowPlacement::place(w, QPoint(Tw(340), Tw(165)));
        connectProfileOutput(w);
        // Closing it brings back the scoring window it was opened from; one closed in
        // the meantime is loaded afresh (its load runs again), the main window left as it is.
        connect(w, &ProfileWindow::closed, this, [this] {
            if (FrmkLID* back = m_rawScoring.data()) {
                back->show();
                back->raise();
                back->activateWindow();
                return;
            }
            // Posted, so that the closing of the profile is finished before another scoring window
            // is loaded.
            QTimer::singleShot(0, this, [this] { openScoring(nullptr); });
        });
        m_raw = w;
        m_windows << w;
    }
    showProfile(m_raw);
}

// Reuses its window as openRawProfile does, but has no close handler: closing it brings no other
// window back.
void Launchers::openNormProfile(const ProfileInput& subject)
{
    if (m_norm) {
        m_norm->setInput(subject);
    } else {
        auto* w = new FrmNemudar(subject);
        w->setAttribute(Qt::WA_DeleteOnClose);
        WindowPlacement::place(w, QPoint(Tw(2340), Tw(765)));
        connectProfileOutput(w);
        m_norm = w;
        m_windows << w;
    }
    showProfile(m_norm);
}

// Each kind of profile has its own pointer, so a pair profile can stand open beside a raw and a
// norm one.
void Launchers::openPairProfile(const PairProfileInput& pair)
{
    if (m_pair) {
        m_pair->setInput(pair);
    } else {
        auto* w = new FrmNemudarzooj(pair);
        w->setAttribute(Qt::WA_DeleteOnClose);
        WindowPlacement::place(w, QPoint(Tw(340), Tw(165)));
        connectProfileOutput(w);
        m_pair = w;
        m_windows << w;
    }
    showProfile(m_pair);
}

void Launchers::openSubjectFile(QWidget* owner)
{
    // The subject file takes the main window's place and brings it back, loaded anew,
    // when it closes. The main window is unloaded only once the file is shown, so
    // a file that cannot open leaves the main window as it was.
    auto* w = new FrmCode;
    if (!w->load()) {
        delete w;
        return;
    }
    m_windows << w;
    // The main window is asked for after the close handler has returned.
    connect(w, &FrmCode::closed, this, [this] { QTimer::singleShot(0, this, [this] { m_shell.showMain(); }); });
    w->show();
    // An owner that is null or not a Frm1 is left alone.
    if (auto* main = qobject_cast<Frm1*>(owner))
        main->closeForOtherWindow();
}

void Launchers::openIntroduction(QWidget* owner)
{
    Frmravansanji window(owner);
    window.exec();
}

void Launchers::openAbout(QWidget* owner)
{
    About window(owner);
    window.exec();
}

void Launchers::openAnswerSheet(QWidget* owner)
{
    // Loaded afresh at every opening, unloaded by every way of closing.
    Frmpas2 w(owner);
    if (w.load())
        w.exec();
}

// A failed load skips exec, and the window is destroyed when the method ends.
void Launchers::openExcel(QWidget* owner)
{
    FrmFaile w(owner);
    if (w.load())
        w.exec();
}

void Launchers::openUpdate(QWidget* owner)
{
    bool newer = false;
    {
        // The inner block destroys the window before newer is tested. The lambda may hold newer by
        // reference because its only sender, w, dies first.
        FrmUpdate w(m_shell.setup().update, Settings::UpdateTimeoutMs, owner);
        connect(&w, &FrmUpdate::downloadRequested, this, [&newer] { newer = true; });
        w.exec();
    }
    // The update window is gone first; the menu's handler ends while the download window stays.
    if (newer)
        QTimer::singleShot(0, this, &Launchers::openDownload);
}

void Launchers::openDownload()
{
    auto* w = new Progress(DownloadSetup::standard(m_shell.setup().update.base));
    m_windows << w;
    if (Frm1* main = m_shell.mainWindow())
        main->setEnabled(false);
    // Tied to the destruction of the window and not to its closing, so the main window stays
    // disabled until the object is really deleted. The main window is looked up again because it
    // may have gone or been replaced.
    connect(w, &QObject::destroyed, this, [this] {
        if (Frm1* main = m_shell.mainWindow())
            main->setEnabled(true);
    });
    connect(w, &Progress::endProgram, this, [this] { m_shell.endProgram(); });
    w->show();
}

void Launchers::openExitConfirmation()
{
    auto* w = new exitpro;
    w->setAttribute(Qt::WA_DeleteOnClose);
    m_windows << w;
    // The three answers end the program, go on to the backup window, or bring the main window back
    // through the shell, as it was unloaded before this question.
    connect(w, &exitpro::endRequested, this, [this] { m_shell.endProgram(); });
    connect(w, &exitpro::backupRequested, this, &Launchers::openBackup);
    connect(w, &exitpro::mainWindowRequested, this, [this] { m_shell.showMain(); });
    w->show();
    WindowPlacement::place(w, QPoint(Tw(5000), Tw(1500)));
}

void Launchers::openBackup()
{
    auto* w = new Frmbackup(ProgramFolder::path());
    m_windows << w;
    // The only signal listened to is endProgram, so nothing here leads from the backup back to the
    // main window.
    connect(w, &Frmbackup::endProgram, this, [this] { m_shell.endProgram(); });
    w->show();
}
