#pragma once
#include <QImage>
#include <QString>
#include <QVector>
#include <array>
#include <memory>

#include "data/ClinicStore.h"
#include "data/SubjectListSource.h"
#include "data/SubjectStore.h"
#include "reports/engine/Report.h"

// DataRPrint: the numbered list of subjects with their raw results, printed by
// the scoring window (every subject, with the clinic name) and by the subject file
// (one group, no clinic name).
struct SubjectListRow {
    QString code;
    // As stored: SOM, OC, INT, DEP, ANX, HOS, PHOB, PAR, PYS, GSI, PST, PSDI.
    std::array<QString, 12> results;
};

struct SubjectListInput {
    QVector<SubjectListRow> rows; // printed in this order, numbered 1, 2, 3 ...
    // When set, the rows come from here instead: the list as it was made.
    std::shared_ptr<const SubjectListSource> source;
    QImage logo; // Image3; left empty when null (the caller decides by the logo flag)
    bool showClinicName = false; // Label9: the scoring window's print only
    QString clinicName;
    QString address; // Label14, after the last row
};

namespace SubjectListReport {
// The result fields of a row, in the order of SubjectListRow::results.
const std::array<const char*, 12>& ResultFields();
std::unique_ptr<Reports::Report> build(const SubjectListInput& input);
// The subjects as stored and the clinic as read: the logo when the clinic's flag
// says so, the address, and the clinic's name only when showClinicName.
SubjectListInput inputFrom(const QVector<SubjectRecord>& subjects, const ClinicDetails& clinic, bool showClinicName);
// The same from an opened list.
SubjectListInput inputFrom(
    std::shared_ptr<const SubjectListSource> subjects, const ClinicDetails& clinic, bool showClinicName);
}
