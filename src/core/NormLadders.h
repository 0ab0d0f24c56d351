#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// The four norm tables and the key ladders that turn a raw score into the RAW key
// of the band holding it.
enum class NormTable { BMales, EMales, BFemales, EFemales };

QString NormTableName(NormTable table);

// The key of the first band that holds the score, or nothing when it falls between bands.
std::optional<QString> BinRawScore(NormTable table, double score);

// Every key the ladder can give, in ladder order (the RAW rows its norm table needs).
QStringList NormLadderKeys(NormTable table);
