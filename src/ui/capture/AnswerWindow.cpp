/*
 * Ends the dialog only after mayClose() agrees; a subclass can build that answer from the two
 * commit helpers, which differ in whether a failed write may still close the window.
 */
#include "ui/capture/AnswerWindow.h"

#include "data/RecordView.h"
#include "ui/common/Notices.h"

void AnswerWindow::done(int result)
{
    if (m_closing)
        return;
    if (!mayClose())
        return;
    m_closing = true;
    QDialog::done(result);
    m_closing = false;
}

bool AnswerWindow::commitAnswers(RecordView* answers)
{
    if (answers->CommitRecord())
        return true;
    Notices::answersNotSaved(this, answers);
    return false;
}

bool AnswerWindow::commitOrConfirmClose(RecordView* answers)
{
    return answers->CommitRecord() || Notices::closeWithoutSaving(this, answers);
}
