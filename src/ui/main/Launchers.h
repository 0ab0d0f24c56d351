#pragma once
#include <QObject>
#include <QPointer>

class FrmTest;
class Frm1;
class FrmkLID;
class FrmNemudar;
class FrmNemudar1;
class FrmNemudarzooj;
class ProfileWindow;
struct ProfileInput;
struct PairProfileInput;
class QWidget;
class Shell;

// What the windows' requests open: the one place that knows every window. Each
// window's own code fills its entry; a window not in this version answers with a
// notice.
class Launchers : public QObject {
    Q_OBJECT
public:
    explicit Launchers(Shell& shell);
    ~Launchers() override;

    // Connects the main window's menu requests to the entries below.
    void connectMainWindow(Frm1* main);

    // "اجراي تست": asks for the code, then the on-screen test, modal.
    void openTest(QWidget* owner);
    // "کليد گذاري": the scoring window, shown modeless while the owner hides.
    void openScoring(QWidget* owner);
    // "مشاهده پروفايل ", "پروفايل 2", "پروفايل زوجي": the profile windows, modeless and
    // without owner, each for the subject(s) handed over. A window already open takes
    // the new hand-over. Closing the raw-score profile brings the scoring window back,
    // loading it afresh when it was closed meanwhile.
    void openRawProfile(FrmkLID* scoring, const ProfileInput& subject);
    void openNormProfile(const ProfileInput& subject);
    void openPairProfile(const PairProfileInput& pair);
    // "نمايش کد آزمودني": the subject file, shown modeless.
    void openSubjectFile(QWidget* owner);
    // "معرفي پرسشنامه", "درباره ما": modal.
    void openIntroduction(QWidget* owner);
    void openAbout(QWidget* owner);
    // "پاسخنامه", "فايل آزمودني": modal.
    void openAnswerSheet(QWidget* owner);
    void openExcel(QWidget* owner);
    // "بروز رساني": modal.
    void openUpdate(QWidget* owner);
    // The exit confirmation, shown modeless at left 5000, top 1500 after the main window unloads.
    void openExitConfirmation();
    // The backup window of a confirmed exit with the backup box ticked; every way out
    // of it ends the program.
    void openBackup();
    // The download window, modeless, the main window disabled while it is open.
    void openDownload();

private:
    // The print and the Word export of a profile window.
    void connectProfileOutput(ProfileWindow* window);
    void showProfile(ProfileWindow* window);

    Shell& m_shell;
    QPointer<FrmNemudar1> m_raw;
    QPointer<FrmkLID> m_rawScoring; // the scoring window the raw profile returns to
    QPointer<FrmNemudar> m_norm;
    QPointer<FrmNemudarzooj> m_pair;
    QPointer<FrmTest> m_test; // rests loaded and hidden between tests
    QList<QPointer<QWidget>> m_windows; // modeless windows made here, closed with the shell
};
