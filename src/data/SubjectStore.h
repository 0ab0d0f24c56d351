#pragma once
#include <QString>
#include <QVector>
#include <array>

#include "core/IdentityLine.h"
#include "data/Statements.h"

// A subject's IDE row as stored.
struct SubjectRecord {
    qint64 rowid = -1;
    SubjectIdentity identity; // code, names, age, sex, marital status, education
    QString group;
    QString date;
    QString time;
    std::array<QString, 13> results; // in the order of Tables::IDE::Results (SOM .. PSDI, Other)
};

// One line of the subject file's list.
struct SubjectListEntry {
    QString code, firstName, lastName, group;
    qint64 rowid = -1;
    bool codeIsNull = false; // a NULL code reads "" but sorts before every text
};

// What a subject-file search matches: the whole field equal to the whole text.
enum class SubjectSearch { All, LastName, FirstName, Group };

// The subjects of DBAshvel.mdb.
class SubjectStore {
public:
    // The first row whose Code is exactly the code. *found false when there is none.
    bool find(const QString& code, SubjectRecord* out, bool* found, QString* error);

    // The IDE rows in Code order (then stored order): every one, or those whose
    // field is exactly the text. Only rowids, so a long list opens at once.
    bool listOrder(SubjectSearch by, const QString& text, QVector<qint64>* rowids, QString* error);
    // Up to `limit` rows of the whole list in Code order (then stored order) that
    // follow `after`, a row of the previous page (nullptr: from the first row). Each
    // page is one short walk of the Code index, however many subjects there are.
    bool listPage(const SubjectListEntry* after, int limit, QVector<SubjectListEntry>* out, QString* error);
    // Up to `limit` rows of the whole list from its row `offset` (from 0) on: a jump
    // into the list (its end, the scroll bar's thumb let go), one walk of the Code index.
    // fromEnd: `offset` counts from the list's last row back, for a page near its end.
    bool listPageAt(int offset, int limit, QVector<SubjectListEntry>* out, QString* error, bool fromEnd = false);
    // How many rows IDE holds.
    bool countAll(int* out, QString* error);
    // Code, names and group of the rows, in the order given; a row that is gone reads "".
    bool readEntries(const QVector<qint64>& rowids, QVector<SubjectListEntry>* out, QString* error);
    // What the subject list appends to its SELECT from IDE, and the values it binds:
    // one group in Code order, or (group null) every subject in stored order.
    static QString listFilter(const QString* group);
    static QVariantList listFilterValues(const QString* group);

    // Deletes the subject's first row in each of IDE and Answer (DBAshvel.mdb) and
    // TIDE, RIDE and SUMIDE (ThemeB.skn) in one transaction across the two files:
    // all of them or, on any failure, none. *found false, nothing deleted, when IDE
    // holds no row whose Code is exactly the code. A table without a row for the
    // code is passed over.
    bool remove(const QString& code, bool* found, QString* error);

private:
    StatementCache m_statements;
};
