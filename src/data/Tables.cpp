/*
 * Lists the facts of the four database files and looks them up by enum value. The entries must
 * stay in the order of DbFile, which is also the order of opening.
 */
#include "data/Tables.h"
#include "core/NormLadders.h"

const std::array<DbFileFacts, 4>& DbFiles()
{
    static const std::array<DbFileFacts, 4> facts = { {
        { DbFile::Main, QLatin1String("DBAshvel.mdb"), QLatin1String("main"), QLatin1String("DBAshvel.sql"),
            { Tables::IDE::name, Tables::Answer::name, Tables::QU::name } },
        { DbFile::Theme, QLatin1String("Theme.skn"), QLatin1String("theme"), QLatin1String("Theme.sql"),
            { Tables::Theme::name } },
        { DbFile::ThemeB, QLatin1String("ThemeB.skn"), QLatin1String("themeb"), QLatin1String("ThemeB.sql"),
            { Tables::TIDE::name, Tables::RIDE::name, Tables::SUMIDE::name, NormTableName(NormTable::EMales),
                NormTableName(NormTable::BMales), NormTableName(NormTable::EFemales),
                NormTableName(NormTable::BFemales) } },
        { DbFile::Logo, QLatin1String("Logo.skn"), QLatin1String("logo"), QLatin1String("Logo.sql"),
            { Tables::Answer::name } },
    } };
    return facts;
}

// The enum value is the index itself, so Logo, the fourth value, reads entry 3.
const DbFileFacts& FactsOf(DbFile file) { return DbFiles()[size_t(file)]; }
