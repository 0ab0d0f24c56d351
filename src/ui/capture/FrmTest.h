#pragma once
#include "ui/capture/AnswerWindow.h"
#include <QPointer>

class Binding;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RecordView;

// "صفحه اجراي تست": one subject's 90 answers on screen, one item at a time.
class FrmTest : public AnswerWindow {
    Q_OBJECT
public:
    explicit FrmTest(QWidget* parent = nullptr);

    // The load handler: skin and views. False (the user told why) when a view
    // could not be opened; the window must then not be shown.
    bool load();
    // The launcher's reset between tests.
    void ResetForNextTest();
    // Puts the window on the subject's Answer and IDE rows (views re-read first).
    void setSubject(const QString& code);
    // The test for one subject: setSubject, then the window modal until it closes.
    int runFor(const QString& code);

    RecordView* Adodc1 = nullptr; // Theme
    RecordView* Adodc2 = nullptr; // Answer: the subject's row
    RecordView* Adodc3 = nullptr; // IDE: the subject's record
    RecordView* Adodc4 = nullptr; // Answer
    RecordView* Adodc5 = nullptr; // IDE
    RecordView* Adodc6 = nullptr; // QU: the item on screen

    QString SkinNumber;

    QLabel* SkinLabel3 = nullptr; // title
    QLabel* SkinLabel4 = nullptr; // instruction
    QLabel* SkinLabel6 = nullptr; // legend
    QLabel* SkinLbl5 = nullptr; // item text
    QLabel* Lbl1 = nullptr; // hidden: QUs of the item
    QLineEdit* Text6 = nullptr; // item number
    QLineEdit* Text12 = nullptr; // hidden: the current answer
    QGroupBox* Frame2 = nullptr; // options; its title is the item number
    QRadioButton* Option[5] = {};
    QPushButton* CmdBack = nullptr;
    QPushButton* CmdNext = nullptr;
    QPushButton* Command1 = nullptr; // "شروع"
    QPushButton* Command5 = nullptr; // "ذخيره و خروج"
    QGroupBox* Frame1 = nullptr; // the subject's details
    QLineEdit* Text1 = nullptr; // Code
    QLineEdit* Text3 = nullptr; // FName
    QLineEdit* Text4 = nullptr; // LName
    QLineEdit* Text10 = nullptr; // Jens
    QLineEdit* Text5 = nullptr; // Sen
    QLineEdit* Text11 = nullptr; // Taahol
    QLineEdit* Text7 = nullptr; // Tahsil
    QLineEdit* Text8 = nullptr; // Date
    QLineEdit* Text9 = nullptr; // Time
    QLineEdit* Text16 = nullptr; // hidden, Adodc4 Code
    QLineEdit* Text13 = nullptr; // hidden, Adodc5 FName

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool mayClose() override;
    void start();
    void navigate();
    void showItem(const QString& n);
    void SyncOptionsFromAnswer();
    void choose(int value);
    void step(int delta);
    void saveAndExit();

    QPointer<Binding> m_answerBinding;
};
