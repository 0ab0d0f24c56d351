/*
 * Turns a subject's sex and age texts into one of the four norm tables, and a score text into the
 * key under which that table is searched. ChooseNormGroup picks the table, and the same NormTable
 * value must then go to NormKeyForScoreText, because the ladders differ between groups.
 * NormLookups tells which score belongs to which norm column.
 */
#include "core/NormGroup.h"

#include "core/NumberText.h"

QString MaleText() { return QStringLiteral(u"\u0645\u0631\u062F"); }
QString FemaleText() { return QStringLiteral(u"\u0632\u0646"); }

std::optional<NormTable> ChooseNormGroup(const QString& sexText, const QString& ageText)
{
    // The sex is compared untrimmed, so a stray blank already means no group; only the age is
    // trimmed.
    const bool male = sexText == MaleText();
    if (!male && sexText != FemaleText())
        return std::nullopt;

    const QString age = ageText.trimmed();
    if (age.isEmpty())
        return std::nullopt;
    // Checked by hand because toInt would also take a sign, as in "+25".
    for (QChar c : age) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    // Leading zeros are only zeros ("099" is 99); any run of digits too long for an
    // int is certainly over 20.
    bool ok = false;
    const int years = age.toInt(&ok);
    const bool older = !ok || years >= 21;
    if (male)
        return older ? NormTable::BMales : NormTable::EMales;
    return older ? NormTable::BFemales : NormTable::EFemales;
}

const QList<NormLookup>& NormLookups()
{
    // txtT is not the row's position plus one in the last two rows: 12 comes before 11.
    static const QList<NormLookup> lookups = {
        { 1, QStringLiteral("PYS"), QStringLiteral("PYS"), QStringLiteral("PSY"), QStringLiteral("RAW"), true },
        { 2, QStringLiteral("PAR"), QStringLiteral("PAR1"), QStringLiteral("PAR"), QStringLiteral("RAW"), true },
        { 3, QStringLiteral("PHOB"), QStringLiteral("PHOB1"), QStringLiteral("PHOP"), QStringLiteral("RAW"), true },
        { 4, QStringLiteral("HOS"), QStringLiteral("HOS1"), QStringLiteral("HOS"), QStringLiteral("RAW"), true },
        { 5, QStringLiteral("ANX"), QStringLiteral("ANX1"), QStringLiteral("ANX"), QStringLiteral("RAW"), true },
        { 6, QStringLiteral("DEP"), QStringLiteral("DEP"), QStringLiteral("DEP"), QStringLiteral("RAW"), true },
        { 7, QStringLiteral("INT"), QStringLiteral("txtINT"), QStringLiteral("IS"), QStringLiteral("RAW"), true },
        { 8, QStringLiteral("OC"), QStringLiteral("OC"), QStringLiteral("OC"), QStringLiteral("RAW"), true },
        { 9, QStringLiteral("SOM"), QStringLiteral("SOM"), QStringLiteral("SOM"), QStringLiteral("RAW"), true },
        { 10, QStringLiteral("GSI"), QStringLiteral("TextGSI"), QStringLiteral("GSI"), QStringLiteral("RAW"), true },
        { 12, QStringLiteral("PSDI"), QStringLiteral("TextPSDI"), QStringLiteral("PSDI"), QStringLiteral("RAW"), true },
        { 11, QStringLiteral("PST"), QStringLiteral("TextPST"), QStringLiteral("PST"), QStringLiteral("RAW2"), false },
    };
    return lookups;
}

std::optional<QString> NormKeyForScoreText(NormTable table, const QString& scoreText)
{
    // An empty score reads as 0, lies below 0.06 and so gets "0.02". For BMales 0.865 gives
    // nothing, as one band ends at 0.86 and the next starts at 0.87.
    return BinRawScore(table, NumberFromText(NumberToText(NumberFromText(scoreText))));
}
