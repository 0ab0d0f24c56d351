#pragma once
#include <QString>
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

// The subjects of DBAshvel.mdb.
class SubjectStore {
public:
    // The first row whose Code is exactly the code. *found false when there is none.
    bool find(const QString& code, SubjectRecord* out, bool* found, QString* error);

private:
    StatementCache m_statements;
};
