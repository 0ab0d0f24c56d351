#pragma once
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "platform/net/UpdateCheck.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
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

    void HidePanels();
    void CheckForUpdate();
    void LoadSavedLogo();
    void BuildContactLines();

    // Record views of the load, as the other windows and panels use them.
    RecordView* Adodc1 = nullptr; // Theme.skn Theme: clinic details
    RecordView* Adodc41 = nullptr; // Theme.skn Theme: the settings row's ID
    RecordView* Adodc2 = nullptr; // IDE: registration binding; opens the scoring entry
    RecordView* Adodc3 = nullptr; // Answer: opens the test and subject-file entries
    RecordView* Adodc4 = nullptr; // Answer
    RecordView* Adodc5 = nullptr; // IDE: code proposal and uniqueness
    RecordView* Adodc6 = nullptr; // QU: question editor

    QString SkinNumber;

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

    // Panels, shown one at a time.
    QGroupBox* Frame10 = nullptr; // registration
    QGroupBox* Frame8 = nullptr; // settings
    QGroupBox* Frame6 = nullptr; // theme
    QGroupBox* Frame9 = nullptr; // clinic details
    QGroupBox* Frame1 = nullptr; // question editor

    // Registration panel (Frame10): boxes bound to the new IDE row of Adodc2.
    QLineEdit* Text11 = nullptr; // code
    QLineEdit* Text6 = nullptr; // first name
    QLineEdit* Text4 = nullptr; // family name
    QComboBox* Combo2 = nullptr; // sex, copied into Text16
    QLineEdit* Text5 = nullptr; // age
    QComboBox* Combo1 = nullptr; // marital status, copied into Text15
    QLineEdit* Text7 = nullptr; // education
    QLineEdit* Text8 = nullptr; // date
    QLineEdit* Text9 = nullptr; // time
    QComboBox* Combo3 = nullptr; // group, copied into Text17
    QLineEdit* Text15 = nullptr; // hidden: Taahol
    QLineEdit* Text16 = nullptr; // hidden: Jens
    QLineEdit* Text17 = nullptr; // hidden: Group
    QLineEdit* Text25 = nullptr; // hidden: Code of Adodc5
    QPushButton* Command8 = nullptr; // save
    QPushButton* Command10 = nullptr; // cancel

    // Settings panel (Frame8).
    QPushButton* Command68 = nullptr; // theme panel
    QPushButton* Command67 = nullptr; // clinic panel
    QPushButton* Cmndedit = nullptr; // question editor
    QPushButton* Command65 = nullptr; // choose the logo
    QPushButton* Command69 = nullptr; // close
    QLabel* Label1 = nullptr;
    QLabel* Lbl1 = nullptr; // hidden: the settings row's ID
    // Clinic panel (Frame9).
    QPushButton* Command64 = nullptr; // save
    QPushButton* Command7 = nullptr; // cancel
    // Theme panel (Frame6).
    QLineEdit* Txtthema = nullptr;
    QPushButton* Comdtback = nullptr;
    QPushButton* Comdtnext = nullptr;
    QPushButton* Command46 = nullptr;
    // Question editor (Frame1).
    QLineEdit* Text21 = nullptr; // item number
    QPlainTextEdit* Text22 = nullptr; // item text
    QPushButton* Command19 = nullptr; // previous
    QPushButton* Command18 = nullptr; // next
    QPushButton* Command16 = nullptr; // save
    QPushButton* Command15 = nullptr; // cancel

    // Clinic members that every printing window reads.
    QCheckBox* Check1 = nullptr; // logo flag
    QLabel* Picture2 = nullptr; // the logo
    QLabel* Image1 = nullptr; // hidden: the logo as read
    QLabel* Image2 = nullptr; // hidden: the logo chosen in this lifetime
    QLineEdit* Text31 = nullptr; // clinic name
    QLineEdit* Text30 = nullptr; // address
    QPlainTextEdit* Txtmosh = nullptr; // contact block
    // Contact boxes bound to T1..T6.
    QLineEdit* Text24 = nullptr;
    QLineEdit* Text29 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text14 = nullptr;
    QLineEdit* Text27 = nullptr;
    QLineEdit* Text28 = nullptr;

    QPixmap logo() const { return m_logo; }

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
    // The panels' contents and handlers (SettingsPanels.cpp).
    void buildRegistrationPanel();
    void buildSettingsPanel();
    void buildClinicPanel();
    void buildThemePanel();
    void buildEditorPanel();
    void bindPanels();
    void openRegistration();
    void ProposeNextCode();
    void saveRegistration();
    void cancelRegistration();
    void openSettings();
    void openClinic();
    void saveClinic();
    void cancelClinic();
    void chooseLogo();
    void logoFlagClicked();
    void showLogo(const QPixmap& picture);
    void openTheme();
    void themeChanged();
    void stepTheme(int delta);
    void openEditor();
    void itemNumberChanged();
    void stepItem(int delta);
    void saveItem();
    void cancelItem();
    void showHint(const QString& text);
    void hideHint();
    void openUrl(const QString& address);
    void openWindow(QPushButton* button);

    UpdateSource m_update;
    QPixmap m_logo;
    QImage m_chosenLogo; // Image2's picture
    QHash<QObject*, QString> m_hints;
    bool m_loaded = false;
};
