#pragma once
#include "core/NormLadders.h"

#include <QList>
#include <QString>
#include <optional>

// The sex texts that registration and the scoring window offer.
QString MaleText(); // "مرد"
QString FemaleText(); // "زن"

// The norm group of a subject; the same group names both the table searched and the
// ladder that makes its keys. The sex must be exactly one of the two texts. The age,
// blanks at both ends aside, must be ASCII digits only: 20 or under gives an E table,
// 21 or over a B table. Anything else ("", "abc", "2x", "-5", "20.5") gives no group,
// so the caller stores empty norm values and tells the user.
std::optional<NormTable> ChooseNormGroup(const QString& sexText, const QString& ageText);

// One norm value of the TIDE row: where its score comes from and which column of the
// norm table gives it.
struct NormLookup {
    int txtT; // TxtT slot, 1..12
    QString field; // TIDE field (and IDE field of the score)
    QString scoreBox; // scoring window box holding the score
    QString normColumn; // norm-table column holding the value
    QString keyColumn; // "RAW" for a binned score, "RAW2" for the PST count
    bool binned; // false for PST, which is looked up by its count as it stands
};

// The twelve lookups in the order they run: PYS, PAR, PHOB, HOS, ANX, DEP, INT, OC, SOM
// (TxtT 1..9), GSI (10), PSDI (12), then PST (11).
const QList<NormLookup>& NormLookups();

// The RAW key for a score text: the text read as a number, written back as a number
// text and read again (as the lookup passes it on), then binned. Nothing when the
// score falls between bands.
std::optional<QString> NormKeyForScoreText(NormTable table, const QString& scoreText);
