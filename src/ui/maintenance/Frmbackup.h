#pragma once
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// The backup window of the exit: copies DBAshvel.mdb to a backup file or a backup
// file back over it. Every way out of it ends the program (endProgram); while a
// copy runs the window stays live, but a second copy, Esc and the close box wait.
class Frmbackup : public QWidget {
    Q_OBJECT
public:
    explicit Frmbackup(const QString& programFolder, QWidget* parent = nullptr);

    // "Ashvel  در تاريخ<date at load> ساعت)<time now>).mdbB"
    QString defaultBackupName() const;
    bool isCopying() const { return m_copying; }

    static QString helpText();

signals:
    void endProgram();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void chooseBackupFile(); // b1
    void chooseRestoreFile(); // b2
    void runBackup(); // VisualButtonEx2
    void runRestore(); // VisualButtonEx3
    void leave(); // Command1, Esc, the close box
    void copyFailed(const QString& description);
    void finish();

    QString m_folder;
    bool m_copying = false;
    bool m_ended = false;

    QLineEdit* Text1 = nullptr;
    QPushButton* b1 = nullptr;
    QPushButton* VisualButtonEx2 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* b2 = nullptr;
    QPushButton* VisualButtonEx3 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command3 = nullptr;
    QFrame* Frame1 = nullptr;
    QPlainTextEdit* Text4 = nullptr;
    QPushButton* Command2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QTimer* Timer1 = nullptr;
};
