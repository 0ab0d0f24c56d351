#pragma once
#include "core/AnswerTemplate.h"
#include "formats/xlsx/WorkbookReader.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the Excel import accepts of a filled answer template.

// A trimmed answer that the import accepts: "" or one of "0".."4".
bool IsAcceptedAnswer(const QString& trimmed);

struct TemplateAnswers {
    bool ok = false;
    WorkbookError error = WorkbookError::None;
    QString message; // Persian, for the user; empty when ok
    QStringList answers; // on success the 90 trimmed texts, item 1 first
    QList<int> badItems; // the item numbers refused (BadAnswers) or the one holding an error value (ErrorCell)
};

// Checks the marker (exactly "Ashvel", case and blanks included) and the 90
// answers of an already read sheet. All or nothing: any refused cell gives no
// answers at all. Touches no database.
TemplateAnswers TemplateAnswersFromSheet(const WorkbookSheet& sheet);

// ReadWorkbookSheet followed by TemplateAnswersFromSheet.
TemplateAnswers ReadTemplateAnswers(const QString& path, const QString& sheetName);
