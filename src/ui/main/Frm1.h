#pragma once
#include <QHash>
#include <QPixmap>
#include <QWidget>

#include "platform/net/UpdateCheck.h"

class ClinicPanel;
class QFrame;
class QuestionEditor;
class RegistrationPanel;
class SettingsPanel;
class ThemePanel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class RecordView;

// The main window: the menu, the panels of registration and settings, the web
// links and the one-shot look for a newer version.
class Frm1 : public QWidget {
    Q_OBJECT
public:
    explicit Frm1(const UpdateSource& update = UpdateSource::standard(), QWidget* parent = nullptr);
    ~Frm1() override;

    // The load handler. False when the program must end: another copy runs, or a
    // database file could not be opened (the user has been told which).
    bool load();
    // Unloads without the exit confirmation: a window that replaces it is shown.
    void closeForOtherWindow();

    void HidePanels();
    void CheckForUpdate();
    void LoadSavedLogo();
    void BuildContactLines();

    QString SkinNumber;
    QPixmap logo() const;

signals:
    void updateCheckDone(bool newer);
    // The menu's requests, each emitted once its own checks passed; the composition
    // root opens the window. The main window is the owner of what opens.
    void testRequested(); // "اجراي تست" (Answer holds a row; panels closed)
    void scoringRequested(); // "کليد گذاري" (IDE holds a row; panels closed)
    void subjectFileRequested(); // "نمايش کد آزمودني": the main window unloads after it
    void introductionRequested(); // "معرفي پرسشنامه"
    void answerSheetRequested(); // "پاسخنامه"
    void excelRequested(); // "فايل آزمودني"
    void aboutRequested(); // "درباره ما"
    void updateRequested(); // "بروز رساني"
    // The main window unloaded through the exit: the exit confirmation takes over.
    void exitConfirmationRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void buildMenu();
    void buildNotice();
    void buildLinks();
    void buildPanels();
    RegistrationPanel* registrationPanel();
    ThemePanel* themePanel();
    ClinicPanel* clinicPanel();
    SettingsPanel* settingsPanel();
    void placeLatePanel(QWidget* panel);
    void orderTabs();
    QuestionEditor* questionEditor();
    void openRegistration();
    void openSettings();
    void openTheme();
    void openClinic();
    void openEditor();
    void chooseLogo();
    void showHint(const QString& text);
    void hideHint();
    void openUrl(const QString& address);
    void openWindow(QPushButton* button);

    // Record views of the load.
    RecordView* Adodc1 = nullptr; // Theme.skn Theme: clinic details
    RecordView* Adodc41 = nullptr; // Theme.skn Theme: the settings row's ID
    RecordView* Adodc2 = nullptr; // IDE: registration binding; opens the scoring entry
    RecordView* Adodc3 = nullptr; // Answer: opens the test and subject-file entries
    RecordView* Adodc4 = nullptr; // Answer
    RecordView* Adodc5 = nullptr; // IDE: code proposal and uniqueness
    RecordView* Adodc6 = nullptr; // QU: question editor

    // Menu (Frame7), top to bottom.
    QFrame* Frame7 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command11 = nullptr;
    QPushButton* Command13 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command12 = nullptr;
    QPushButton* Command17 = nullptr;
    QPushButton* Command6 = nullptr;
    QLineEdit* Text3 = nullptr; // closing flag: "2" asks through the exit confirmation, "1" does not

    QLabel* SkinLabel2 = nullptr; // hint line
    QLabel* SkinLabel10 = nullptr;
    QLabel* SkinLabel9 = nullptr; // version text
    QLabel* SkinLabel1 = nullptr; // clinic name
    QLabel* SkinLabel21 = nullptr;
    QTimer* Timer3 = nullptr;

    // New-version notice.
    QFrame* Frame3 = nullptr;
    QPushButton* Command20 = nullptr;

    // Web links.
    QPushButton* CmdHelp = nullptr;
    QPushButton* Command14 = nullptr;
    QPushButton* Cmandkanal = nullptr;
    QLabel* Picture1 = nullptr;

    // Panels, shown one at a time; each exists once first opened.
    RegistrationPanel* Frame10 = nullptr;
    SettingsPanel* Frame8 = nullptr;
    ThemePanel* Frame6 = nullptr;
    ClinicPanel* Frame9 = nullptr;
    QuestionEditor* Frame1 = nullptr;

    QPlainTextEdit* Txtmosh = nullptr; // contact block

    QByteArray m_savedLogo; // Ashvel.jpg as read at load, for the settings panel once built
    UpdateSource m_update;
    QHash<QObject*, QString> m_hints;
    bool m_loaded = false;
};
