#pragma once
#include <QString>

class QWidget;

// The subject list (DataRPrint) in the modeless print preview: the list, its rows'
// texts included, is taken at the moment of the print; the preview lays out and
// prints that list, whatever the file holds later.
namespace SubjectListPrint {
// One group in Code order (the subject file) or, with group null, every subject in
// stored order (the scoring window's "پرينت کلي"). False, after telling the user,
// when the subjects or the clinic could not be read.
bool preview(QWidget* owner, const QString* group, bool showClinicName);
}
