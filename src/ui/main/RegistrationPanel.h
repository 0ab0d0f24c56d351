#pragma once
#include <QGroupBox>

class QComboBox;
class QLineEdit;
class QPushButton;
class RecordView;

// The main window's registration panel (Frame10): boxes bound to a new IDE row.
class RegistrationPanel : public QGroupBox {
    Q_OBJECT
public:
    // ide: the new row's view (Frm1.Adodc2); answers: Answer (Adodc3); subjects: IDE
    // for the code proposal (Adodc5).
    RegistrationPanel(RecordView* ide, RecordView* answers, RecordView* subjects, QWidget* parent);

    void bind();
    // Shows the panel on a new row with the date, time and proposed code.
    void open();
    void ProposeNextCode();

signals:
    // Saved or cancelled: the views are read again; the main window closes the panels.
    void finished();

private:
    void save();
    void cancel();

    RecordView* Adodc2;
    RecordView* Adodc3;
    RecordView* Adodc5;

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
};
