#pragma once
#include <QString>
#include <QVector>

#include "data/Statements.h"
#include "data/SubjectStore.h"

// The subjects of a list print, in its order: which rows and in what order is
// taken when the print is made (only their rowids, so a long list opens at once);
// their codes and results are read a few rows at a time, as the pages that show
// them are laid out.
class SubjectListSource {
public:
    // One group in Code order (then stored order), or (group null) every subject in
    // stored order.
    bool open(const QString* group, QString* error);
    int count() const { return int(m_rowids.size()); }
    // Code and results (SOM .. PSDI, Other) of the rows [first, first + n) of the
    // list, in its order; a row deleted since the list was made reads "".
    bool read(int first, int n, QVector<SubjectRecord>* out, QString* error);

private:
    QVector<qint64> m_rowids;
    StatementCache m_statements;
};
