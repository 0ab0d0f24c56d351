#pragma once
#include <QString>
#include <QVector>

#include "data/Statements.h"
#include "data/SubjectStore.h"

// The subjects of a list print as they stood when it was made: which rows, in what
// order, and the texts it prints, all read by one statement at that moment. So the
// screen, the PDF and the paper show that list whatever is deleted, registered or
// scored meanwhile, and no read is left open on the file while the preview is (it
// would keep every window from writing). The texts are kept packed in one buffer:
// a list of 100,000 subjects holds a few megabytes.
class SubjectListSource {
public:
    // The texts a row holds: the code, then the results SOM .. PSDI, Other.
    static constexpr int Fields = 14;

    // One group in Code order (then stored order), or (group null) every subject in
    // stored order.
    bool open(const QString* group, QString* error);
    int count() const { return int(m_rowids.size()); }
    // Field `field` (0: the code, 1 .. 13: the results) of row `row` of the list, as
    // it was stored when the list was made; "" outside the list.
    QString text(int row, int field) const;
    // Code and results of the rows [first, first + n) of the list, in its order.
    bool read(int first, int n, QVector<SubjectRecord>* out, QString* error) const;

private:
    QVector<qint64> m_rowids;
    QString m_texts; // every field of every row, one after another
    QVector<quint32> m_ends; // where each field ends in m_texts, Fields a row
};
