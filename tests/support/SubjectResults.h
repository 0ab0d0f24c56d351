#pragma once
#include <QString>
#include <QVector>

#include "data/SubjectStore.h"

// The IDE rows with their results, read all at once as the subject list prints them:
// one group in Code order, or (group null) every subject in stored order. The oracle
// the list's paged source is checked against.
bool ListSubjectResults(const QString* group, QVector<SubjectRecord>* out, QString* error);
