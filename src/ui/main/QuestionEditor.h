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
    // An item text typed and not saved is never dropped unasked: the user chooses to
    // save it or let it go. False when the chosen save failed (the text stays).
    bool settleUnsavedText();

private:
    void itemNumberChanged();
    void stepItem(int delta);
    void saveItem();
    void cancelItem();

    RecordView* Adodc6;
    QString m_item; // the number of the item shown
    QLineEdit* Text21 = nullptr; // item number
    QPlainTextEdit* Text22 = nullptr; // item text
    QPushButton* Command19 = nullptr; // previous
    QPushButton* Command18 = nullptr; // next
    QPushButton* Command16 = nullptr; // save
    QPushButton* Command15 = nullptr; // cancel
};
