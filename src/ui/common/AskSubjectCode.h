#pragma once
#include <QString>

class QWidget;
class RecordView;

enum class CodePrompt { Ok, Empty, NotRegistered };

// Asks for a subject code with an input box (empty default; Cancel gives the empty
// text). An empty answer shows the notice "شما بايد شماره آزمودني مورد نظر را وارد كنيد";
// otherwise the view is narrowed to the rows whose Code is exactly the typed text (not
// trimmed) and, when it holds none, the notice "فردي با اين مشخصات وجود ندارد" is shown.
// On Ok the view stays on that subject and *code holds the text as typed.
// With reRead the view is re-read first; a view that cannot be read gives a message
// naming the file instead of the notice, and NotRegistered.
CodePrompt AskSubjectCode(
    QWidget* owner, const QString& prompt, const QString& title, RecordView* view, QString* code, bool reRead = false);

QString EmptyCodeNotice(); // "شما بايد شماره آزمودني مورد نظر را وارد كنيد"
QString CodeNotRegisteredNotice(); // "فردي با اين مشخصات وجود ندارد"
