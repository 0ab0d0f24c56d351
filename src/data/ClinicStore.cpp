/*
 * Loads the clinic's details for printing: one row of the Theme table and the logo file from the
 * program folder. A database error makes read fail, while an empty table or a missing logo just
 * leaves those fields empty.
 */
#include "data/ClinicStore.h"

#include "core/ProgramFolder.h"
#include "data/Database.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

QString ClinicDetails::contactBlock() const
{
    QString block;
    for (const QString& line : contacts)
        if (!line.isEmpty())
            block += line + QStringLiteral("\r\n");
    return block;
}

namespace ClinicStore {
bool read(ClinicDetails* out, QString* error)
{
    *out = ClinicDetails();
    QSqlDatabase db = Database::connection(error);
    if (!db.isValid())
        return false;
    namespace T = Tables::Theme;
    // The order here fixes the column numbers used below: 0 to 3 are these four, and the six
    // contacts follow from 4, so contacts[5] is column 9.
    QStringList fields = { T::ID, T::Name, T::Adress, T::Check1 };
    for (QLatin1String c : T::Contacts)
        fields << c;
    QStringList quoted;
    for (const QString& f : fields)
        quoted << Database::quoted(f);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1")
                    .arg(quoted.join(u','), Database::qualifiedTable(DbFile::Theme, T::name)))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    if (q.next()) {
        out->id = q.value(0).toString();
        out->name = q.value(1).toString();
        out->address = q.value(2).toString();
        out->logoFlag = q.value(3).toString();
        for (int i = 0; i < 6; ++i)
            out->contacts[size_t(i)] = q.value(4 + i).toString();
    }
    // The logo is optional: when the file cannot be opened, the bytes stay empty and the result is
    // still true.
    QFile logo(ProgramFolder::filePath(QStringLiteral("Ashvel.jpg")));
    if (logo.open(QIODevice::ReadOnly))
        out->logo = logo.readAll();
    return true;
}
}
