#pragma once
#include <QString>

class QWidget;

// The subject list (DataRPrint) in the modeless print preview: which subjects, and in
// which order, is taken at the moment of the print; their rows are read as the
// preview shows or prints the pages that hold them.
namespace SubjectListPrint {
// One group in Code order (the subject file) or, with group null, every subject in
// stored order (the scoring window's "پرينت کلي"). False, after telling the user,
// when the subjects or the clinic could not be read.
bool preview(QWidget* owner, const QString* group, bool showClinicName);
}
