#pragma once
#include <QDialog>

class RecordView;

// A window that edits a subject's answers: every way out (its buttons, Esc, the close box)
// goes through mayClose(), so nothing typed is dropped without the user agreeing.
class AnswerWindow : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

public slots:
    void done(int result) final;

protected:
    // False keeps the window open.
    virtual bool mayClose() = 0;
    // Writes the answer row; on failure tells the user and returns false.
    bool commitAnswers(RecordView* answers);
    // Writes the answer row; on failure asks whether to close without it.
    bool commitOrConfirmClose(RecordView* answers);

private:
    // Set while QDialog::done() runs, so a call back into done() does not ask again.
    bool m_closing = false;
};
