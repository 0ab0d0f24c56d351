/*
 * Turns one typed answer into a selected row: the text is handed back through *code, the view is
 * read if needed and then filtered on Code, and each outcome but Ok has told the user why before
 * returning.
 */
#include "ui/common/AskSubjectCode.h"

#include "ui/common/Dialogs.h"
#include "data/RecordView.h"
#include "ui/common/Notices.h"

QString EmptyCodeNotice() { return QStringLiteral(u"شما بايد شماره آزمودني مورد نظر را وارد كنيد"); }
QString CodeNotRegisteredNotice() { return QStringLiteral(u"فردي با اين مشخصات وجود ندارد"); }

CodePrompt AskSubjectCode(
    QWidget* owner, const QString& prompt, const QString& title, RecordView* view, QString* code, bool reRead)
{
    const QString typed = Dialogs::inputText(owner, prompt, title, QString());
    // Set before the checks, so the caller's code is overwritten on Empty and NotRegistered too.
    if (code)
        *code = typed;
    if (typed.isEmpty()) {
        AutoCloseMessage(owner, EmptyCodeNotice());
        return CodePrompt::Empty;
    }
    if (reRead || !view->isOpen()) {
        if (!view->Refresh()) {
            Notices::failure(owner, view->lastError());
            return CodePrompt::NotRegistered;
        }
    }
    // The typed text is only ever a value to compare with, never part of a statement.
    view->Filter(QStringLiteral("Code"), typed);
    // A failed match leaves the filter on.
    if (!view->holdsRow()) {
        AutoCloseMessage(owner, CodeNotRegisteredNotice());
        return CodePrompt::NotRegistered;
    }
    return CodePrompt::Ok;
}
