#include "ui/registry/SubjectListPrint.h"

#include <QPrinter>
#include <memory>

#include "data/ClinicStore.h"
#include "data/SubjectStore.h"
#include "reports/SubjectListReport.h"
#include "reports/engine/ReportPrinter.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Notices.h"

using namespace Qt::StringLiterals;

namespace SubjectListPrint {
bool preview(QWidget* owner, const QString* group, bool showClinicName)
{
    QVector<SubjectRecord> subjects;
    QString error;
    if (!SubjectStore().listResults(group, &subjects, &error)) {
        Notices::failure(owner, Notices::subjectListNotMade(), error);
        return false;
    }
    ClinicDetails clinic;
    if (!ClinicStore::read(&clinic, &error)) {
        Notices::failure(owner, Notices::clinicNotReadForPrint(), error);
        return false;
    }
    // The preview paints the report again at every page turn and zoom: it keeps it.
    std::shared_ptr<const Reports::Report> report
        = SubjectListReport::build(SubjectListReport::inputFrom(subjects, clinic, showClinicName));
    // No owner: the preview stays open when the window that asked for it closes.
    Dialogs::printPreview(nullptr, u"گزارش نتيجه پرسشنامه"_s, [report](QPrinter* printer) {
        Reports::setUpPrinter(*printer, *report);
        Reports::render(*report, printer);
    });
    return true;
}
}
