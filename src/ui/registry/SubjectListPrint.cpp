#include "ui/registry/SubjectListPrint.h"

#include <memory>

#include "data/ClinicStore.h"
#include "data/SubjectListSource.h"
#include "reports/SubjectListReport.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Notices.h"

using namespace Qt::StringLiterals;

namespace SubjectListPrint {
bool preview(QWidget* owner, const QString* group, bool showClinicName)
{
    // The list is taken now, texts and all: what is deleted, registered or scored
    // while the preview is open does not change it.
    auto subjects = std::make_shared<SubjectListSource>();
    QString error;
    if (!subjects->open(group, &error)) {
        Notices::failure(owner, Notices::subjectListNotMade(), error);
        return false;
    }
    ClinicDetails clinic;
    if (!ClinicStore::read(&clinic, &error)) {
        Notices::failure(owner, Notices::clinicNotReadForPrint(), error);
        return false;
    }
    std::shared_ptr<const Reports::Report> report
        = SubjectListReport::build(SubjectListReport::inputFrom(std::move(subjects), clinic, showClinicName));
    // The preview keeps the report, and stays open when the window that asked for it closes.
    Dialogs::printPreview(owner, u"گزارش نتيجه پرسشنامه"_s, std::move(report));
    return true;
}
}
