#pragma once
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <array>

// Every table and field name of the four database files, written once. Names are
// the historical ones, spelling included ("Adress", "Jens", "QUs").

// The four database files of the program folder.
enum class DbFile { Main, Theme, ThemeB, Logo };

// What the program knows of one file: its name in the program folder, its schema on
// the shared connection, the script that creates it and the tables it must hold.
struct DbFileFacts {
    DbFile file;
    QLatin1String name; // "DBAshvel.mdb"
    QLatin1String schema; // "main", "theme", ...
    QLatin1String script; // creation script among the supplied contents
    QStringList tables;
};

// The four files in the order they are opened (the main file first).
const std::array<DbFileFacts, 4>& DbFiles();
const DbFileFacts& FactsOf(DbFile file);

namespace Tables {
// The key of every per-subject table.
inline constexpr QLatin1String Code { "Code" };

// DBAshvel.mdb: the subjects.
namespace IDE {
    inline constexpr QLatin1String name { "IDE" };
    inline constexpr QLatin1String FName { "FName" }, LName { "LName" }, Jens { "Jens" }, Sen { "Sen" },
        Taahol { "Taahol" }, Tahsil { "Tahsil" }, Group { "Group" }, Date { "Date" }, Time { "Time" };
    // The thirteen raw results, in the order the scoring run writes them.
    inline constexpr QLatin1String SOM { "SOM" }, OC { "OC" }, INT { "INT" }, DEP { "DEP" }, ANX { "ANX" },
        HOS { "HOS" }, PHOB { "PHOB" }, PAR { "PAR" }, PYS { "PYS" }, GSI { "GSI" }, PST { "PST" }, PSDI { "PSDI" },
        Other { "Other" };
    inline constexpr std::array<QLatin1String, 13> Results { SOM, OC, INT, DEP, ANX, HOS, PHOB, PAR, PYS, GSI, PST,
        PSDI, Other };
}

// DBAshvel.mdb: the 90 answers, fields "1".."90" (and Logo.skn's table of that name).
namespace Answer {
    inline constexpr QLatin1String name { "Answer" };
    inline QString item(int n) { return QString::number(n); }
}

// DBAshvel.mdb: the item texts.
namespace QU {
    inline constexpr QLatin1String name { "QU" };
    inline constexpr QLatin1String ID { "ID" }, QUs { "QUs" };
}

// Theme.skn: the clinic's one row.
namespace Theme {
    inline constexpr QLatin1String name { "Theme" };
    inline constexpr QLatin1String ID { "ID" }, Name { "Name" }, Adress { "Adress" }, Check1 { "Check1" };
    inline constexpr std::array<QLatin1String, 6> Contacts { QLatin1String("T1"), QLatin1String("T2"),
        QLatin1String("T3"), QLatin1String("T4"), QLatin1String("T5"), QLatin1String("T6") };
}

// ThemeB.skn: one row per subject of norm values (the fields of NormLookups), the
// blank count and the two saved interpretations.
namespace TIDE {
    inline constexpr QLatin1String name { "TIDE" };
    // Other is bound by the scoring window but is no column of the file: its box stays empty.
    inline constexpr QLatin1String Other { "Other" }, Bedoon { "Bedoon" }, Tafsir { "Tafsir" }, Tafsir1 { "Tafsir1" };
}

// ThemeB.skn: answered percentages and sums, fields named by the scale codes.
namespace RIDE {
    inline constexpr QLatin1String name { "RIDE" };
}
namespace SUMIDE {
    inline constexpr QLatin1String name { "SUMIDE" };
}

// A backup pair: the same one-row table in both files of a backup, never in the
// program's own files, so that a restore can tell the two files belong together.
namespace BackupId {
    inline constexpr QLatin1String name { "AshvelBackup" };
    inline constexpr QLatin1String Id { "Id" };
}

// ThemeB.skn: the norm tables' key columns (their names come with NormTableName).
namespace Norm {
    inline constexpr QLatin1String RAW { "RAW" }, RAW2 { "RAW2" };
}
}
