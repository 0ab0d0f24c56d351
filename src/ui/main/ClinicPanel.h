#pragma once
#include <QGroupBox>

class QLineEdit;
class QPushButton;
class RecordView;

// The main window's clinic panel (Frame9): name, address and the six contact lines
// of Theme.skn's row.
class ClinicPanel : public QGroupBox {
    Q_OBJECT
public:
    ClinicPanel(RecordView* clinic, QWidget* parent); // clinic: Frm1.Adodc1
    void bind();
    // Placed, shown on top, the row read again.
    void open();

signals:
    // The name box changed, typed or shown from the row: the heading follows it.
    void clinicNameChanged(const QString& name);
    // The row was stored: what is built from it is built again.
    void saved();

private:
    void save();
    void cancel();

    RecordView* Adodc1;
    QLineEdit* Text31 = nullptr; // clinic name
    QLineEdit* Text30 = nullptr; // address
    // Contact boxes bound to T1..T6.
    QLineEdit* Text24 = nullptr;
    QLineEdit* Text29 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text14 = nullptr;
    QLineEdit* Text27 = nullptr;
    QLineEdit* Text28 = nullptr;
    QPushButton* Command64 = nullptr; // save
    QPushButton* Command7 = nullptr; // cancel
};
