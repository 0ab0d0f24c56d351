#pragma once
#include <QPixmap>
#include <QWidget>

#include "Shell.h"

class QCheckBox;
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
    explicit Frm1(const Shell::UpdateSource& update = Shell::defaultUpdateSource(), QWidget* parent = nullptr);
    ~Frm1() override;

    // The load handler. False when the program must end: another copy runs, or a
    // database file could not be opened (the user has been told which).
    bool load();

    void HidePanels();
    void CheckForUpdate();
    void LoadSavedLogo();
    void BuildContactLines();

    // Record views of the load, as the other windows and panels use them.
    RecordView* Adodc1 = nullptr;  // Theme.skn Theme: clinic details
    RecordView* Adodc41 = nullptr; // Theme.skn Theme: the settings row's ID
    RecordView* Adodc2 = nullptr;  // IDE: registration binding; opens the scoring entry
    RecordView* Adodc3 = nullptr;  // Answer: opens the test and subject-file entries
    RecordView* Adodc4 = nullptr;  // Answer
    RecordView* Adodc5 = nullptr;  // IDE: code proposal and uniqueness
    RecordView* Adodc6 = nullptr;  // QU: question editor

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
    QGroupBox* Frame8 = nullptr;  // settings
    QGroupBox* Frame6 = nullptr;  // theme
    QGroupBox* Frame9 = nullptr;  // clinic details
    QGroupBox* Frame1 = nullptr;  // question editor

    // Clinic members that every printing window reads.
    QCheckBox* Check1 = nullptr;  // logo flag
    QLabel* Picture2 = nullptr;   // the logo
    QLabel* Image1 = nullptr;     // hidden: the logo as read
    QLineEdit* Text31 = nullptr;  // clinic name
    QLineEdit* Text30 = nullptr;  // address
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
    void showHint(const QString& text);
    void hideHint();
    void openUrl(const QString& address);
    void openWindow(QPushButton* button);

    Shell::UpdateSource m_update;
    QPixmap m_logo;
    QHash<QObject*, QString> m_hints;
    bool m_loaded = false;
};
