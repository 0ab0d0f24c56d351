#pragma once
#include <QGroupBox>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RecordView;

// The main window's question editor (Frame1): the item texts of QU, one at a time.
class QuestionEditor : public QGroupBox {
    Q_OBJECT
public:
    QuestionEditor(RecordView* items, QWidget* parent); // items: Frm1.Adodc6
    void bind();
    // Shown on top at item 1.
    void open();

private:
    void itemNumberChanged();
    void stepItem(int delta);
    void saveItem();
    void cancelItem();

    RecordView* Adodc6;
    QLineEdit* Text21 = nullptr; // item number
    QPlainTextEdit* Text22 = nullptr; // item text
    QPushButton* Command19 = nullptr; // previous
    QPushButton* Command18 = nullptr; // next
    QPushButton* Command16 = nullptr; // save
    QPushButton* Command15 = nullptr; // cancel
};
