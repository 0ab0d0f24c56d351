#pragma once
#include <QString>
#include <array>

// The rule-built interpretation that the single-subject profile windows offer for the
// clinician to read, edit and keep. Lines end in CR LF.

enum class InterpretationRule {
    Norm, // T scores: below 63 healthy, else patient
    Raw, // raw means: below 1 normal, below 3 neurotic, else psychotic
};

struct InterpretationInput {
    QString unanswered; // TIDE.Bedoon, the number of unanswered items
    // In the text's order SOM, OC, INT, DEP, ANX, HOS, PHOB, PAR, PYS.
    std::array<QString, 9> answeredPercent; // RIDE
    std::array<QString, 9> scores; // the T scores (Norm) or the raw means (Raw)
};

// Values are read by their leading number; the unanswered count and a percentage read
// 0 when they have none, while a score without a number gets no category line.
QString BuildInterpretation(InterpretationRule rule, const InterpretationInput& input);

// The texts of the interpretation, each exactly as the program writes it.
QString InterpretationDisclaimer();
QString InvalidProfileSentence();
QString InvalidDimensionSentence(int dimension); // 0 SOM .. 8 PYS
QString DimensionHeading(int dimension);
QString HealthySentence();
QString PatientSentence();
QString NormalSentence();
QString NeuroticSentence();
QString PsychoticSentence();

// The stored text keeps CR LF line breaks; a text box holds bare line feeds.
QString StoredTextToBox(const QString& stored);
QString BoxTextToStored(const QString& box);
