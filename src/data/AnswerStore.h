#pragma once
#include <QString>
#include <QStringList>

#include "data/Statements.h"

// A subject's Answer row in DBAshvel.mdb: the code and the 90 answer texts.
class AnswerStore {
public:
    // Makes sure the subject has a row: when none holds exactly this code, adds one
    // holding only the code. A single statement, so it may run inside a caller's
    // transaction. *rowid (optional) is the row's, *created tells whether it is new.
    bool ensureRow(const QString& code, QString* error, bool* created = nullptr, qint64* rowid = nullptr);

    // The 90 stored texts of a row, item 1 first.
    bool read(qint64 rowid, QStringList* answers, QString* error);

    enum class Saved { Yes, NoRow, Failed };
    // Writes the 90 texts (item 1 first; missing ones as "") into the subject's row
    // in one transaction: all or nothing. NoRow when the subject has no row.
    Saved saveAll(const QString& code, const QStringList& answers, QString* error);

private:
    StatementCache m_statements;
};
