#pragma once
#include <QString>
#include <array>

#include "data/Statements.h"

// What ThemeB.skn holds for one subject; a table without the subject's row leaves
// its values empty.
struct SubjectResults {
    bool hasTide = false, hasRide = false, hasSumide = false;
    std::array<QString, 13> norm; // TIDE by TxtT slot: 1..9 PYS..SOM, 10 GSI, 11 PST, 12 PSDI; 0 (Other) empty
    QString blankCount; // TIDE.Bedoon
    QString normInterpretation; // TIDE.Tafsir: saved by the norm-referenced profile
    QString rawInterpretation; // TIDE.Tafsir1: saved by the raw-score profile
    std::array<QString, 9> answeredPercent; // RIDE by slot 1..9 at 0..8 (PYS first)
    std::array<QString, 9> sums; // SUMIDE by slot 1..9 at 0..8
};

// The result rows (TIDE, RIDE, SUMIDE) of a subject.
class ResultStore {
public:
    bool read(const QString& code, SubjectResults* out, QString* error);

    enum class Interpretation { Norm, Raw }; // Tafsir, Tafsir1
    // The saved text; "" when the subject has no TIDE row.
    bool readInterpretation(const QString& code, Interpretation which, QString* text, QString* error);
    // Writes the text into the subject's TIDE row; false (nothing written) when the
    // row is missing or the write fails.
    bool saveInterpretation(const QString& code, Interpretation which, const QString& text, QString* error);

private:
    StatementCache m_statements;
};
