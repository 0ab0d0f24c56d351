#pragma once
#include <QString>

// The blank answer template ships beside the program as "Ashvel-Template.xlsx".
// The clinician fills a copy of it, so the shipped one stays blank.
namespace BlankTemplate {
inline constexpr const char* FileName = "Ashvel-Template.xlsx";

// Copies the shipped template into targetFolder under a name no file there has
// ("Ashvel-Template.xlsx", then "Ashvel-Template (2).xlsx", ...), writable. False
// with *error (why, in Persian, the file concerned set apart) when the template is
// missing or the copy cannot be made; nothing is overwritten. The copy is written
// whole under a temporary name beside it and then renamed, so a failure leaves no
// half copy behind.
bool copyForFilling(const QString& programFolder, const QString& targetFolder, QString* copyPath, QString* error);
}
