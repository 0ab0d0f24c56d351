#include "services/TemplateImport.h"

#include "core/BidiText.h"

bool IsAcceptedAnswer(const QString& trimmed)
{
    // The text must be trimmed first: a 3 with a blank before it has size 2 and is refused, as is
    // 10. The size test also guards the access to the first character.
    return trimmed.isEmpty() || (trimmed.size() == 1 && trimmed[0] >= u'0' && trimmed[0] <= u'4');
}

TemplateAnswers TemplateAnswersFromSheet(const WorkbookSheet& sheet)
{
    using namespace AnswerTemplate;
    TemplateAnswers out;
    const QString markerCell = QLatin1String(MarkerCell);
    if (sheet.isError(markerCell)) {
        out.error = WorkbookError::ErrorCell;
        out.message = QStringLiteral("خانه %1 به جاي نشانه قالب، مقدار خطا (%2) دارد.")
                          .arg(markerCell, BidiText::ltr(sheet.cell(markerCell)));
        return out;
    }
    if (sheet.cell(markerCell) != QLatin1String(Marker)) {
        out.error = WorkbookError::MarkerMissing;
        out.message = QStringLiteral("اين فايل قالب پاسخنامه نيست: نشانه «%1» در خانه %2 پيدا نشد.")
                          .arg(BidiText::ltr(QLatin1String(Marker)), markerCell);
        return out;
    }

    QStringList answers;
    for (int item = 1; item <= ItemCount; ++item) {
        const int row = FirstAnswerRow + item - 1;
        if (sheet.isError(row, AnswerColumn)) {
            out.error = WorkbookError::ErrorCell;
            out.badItems = { item };
            out.message = QStringLiteral("پاسخ سوال %1 (خانه C%2) مقدار خطا (%3) دارد. هيچ پاسخي وارد نشد.")
                              .arg(item)
                              .arg(row)
                              .arg(BidiText::ltr(sheet.cell(row, AnswerColumn)));
            return out;
        }
        const QString text = sheet.cell(row, AnswerColumn).trimmed();
        if (!IsAcceptedAnswer(text))
            out.badItems.append(item);
        answers.append(text);
    }
    if (!out.badItems.isEmpty()) {
        QStringList numbers;
        for (int item : std::as_const(out.badItems))
            numbers.append(QString::number(item));
        out.error = WorkbookError::BadAnswers;
        out.message = QStringLiteral("پاسخ اين سوال‌ها پذيرفته نيست: %1\n"
                                     "هر پاسخ بايد خالي يا يکي از عددهاي 0 تا 4 باشد. هيچ پاسخي وارد نشد.")
                          .arg(numbers.join(QStringLiteral("، ")));
        return out;
    }
    out.ok = true;
    out.answers = answers;
    return out;
}

TemplateAnswers ReadTemplateAnswers(const QString& path, const QString& sheetName)
{
    const WorkbookReadResult read = ReadWorkbookSheet(path, sheetName);
    if (!read.ok) {
        TemplateAnswers out;
        out.error = read.error;
        out.message = read.message;
        return out;
    }
    return TemplateAnswersFromSheet(read.sheet);
}
