#pragma once
#include "ui/capture/AnswerWindow.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordView;

// The answer sheet: a paper sheet's 90 answers typed as a run of digits.
class Frmpas2 : public AnswerWindow {
    Q_OBJECT
public:
    explicit Frmpas2(QWidget* parent = nullptr);

    // The load handler; false (the user told why) when a view could not be opened.
    bool load();

    RecordView* Adodc8 = nullptr; // IDE: finds the subject
    RecordView* Adodc2 = nullptr; // Answer: the selected subject's row only

    QString SkinNumber;

    QFrame* Frame3 = nullptr;
    QLabel* SkinLabel1 = nullptr; // legend
    QGroupBox* Frame1 = nullptr; // the entry boxes, shown once a subject is selected
    QLabel* SkinLbl1[91] = {}; // item numbers, 1..90
    QLineEdit* Txt1[91] = {}; // entry boxes, 1..90
    QLineEdit* Txt2[91] = {}; // hidden boxes bound to the fields "1".."90"
    QLineEdit* Text7 = nullptr; // hidden: FName
    QLineEdit* Text8 = nullptr; // hidden: LName
    QLineEdit* Text10 = nullptr; // the subject's name
    QLineEdit* Text4 = nullptr; // the code
    QPushButton* Command3 = nullptr; // "انتخاب آزمودني"
    QPushButton* Command1 = nullptr; // "ذخيره"
    QPushButton* Command2 = nullptr; // "خروج"

    bool typing() const { return m_typing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mayClose() override;
    void select();
    void save();
    void entryChanged(int i);
    void boundChanged(int i);
    void closeSubject();
    QString m_selected; // the code whose row the boxes edit; "" while none is open

    bool m_typing = false;
    bool m_mirroring = false;
};
