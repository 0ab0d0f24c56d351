/*
 * Assembles the interpretation text from the scores and converts line breaks between its stored
 * and on-screen forms. BuildInterpretation starts with the disclaimer, stops early when too many
 * items are unanswered, and otherwise walks the nine dimensions in one fixed order. That index
 * ties the dimension table to the percentages and scores, so all three must keep the same order.
 */
#include "core/Interpretation.h"

#include "core/NumberText.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {
const QString Crlf = u"\r\n"_s;

struct DimensionTexts {
    QString heading;
    QString name;
};

// Built on the first call and shared afterwards; at() in the callers throws for an index outside 0
// to 8.
const std::array<DimensionTexts, 9>& dimensionTexts()
{
    static const std::array<DimensionTexts, 9> texts = { {
        { u"بعد شكايات جسماني: "_s, u"شكايات جسماني"_s },
        { u"بعد وسواس و اجبار: "_s, u"وسواس و اجبار"_s },
        { u"بعد حساسيت در روابط متقابل: "_s, u"حساسيت در روابط متقابل"_s },
        { u"بعد افسردگي: "_s, u"افسردگي"_s },
        { u"بعد اضطراب: "_s, u"اضطراب"_s },
        { u"بعد پرخاشگري: "_s, u"پرخاشگري"_s },
        { u"بعد ترس مرضي: "_s, u"ترس مرضي"_s },
        { u"بعد افکار پارانوئيدي: "_s, u"افکار پارانوئيدي"_s },
        { u"بعد روانپريشي: "_s, u"روانپريشي"_s },
    } };
    return texts;
}

// At most one category line; none when the score has no number.
std::optional<QString> categorySentence(InterpretationRule rule, const QString& score)
{
    const std::optional<double> v = LeadingNumber(score);
    if (!v)
        return std::nullopt;
    // The Norm rule has one cut: 62.9 reads as healthy and 63 as patient. The raw cuts below also
    // belong to the upper class, so 1 is neurotic and 3 psychotic.
    if (rule == InterpretationRule::Norm)
        return *v < 63 ? HealthySentence() : PatientSentence();
    if (*v < 1)
        return NormalSentence();
    if (*v < 3)
        return NeuroticSentence();
    return PsychoticSentence();
}
}

QString InterpretationDisclaimer()
{
    return u"اين يك تفسير سيستمي مي باشد و حتما بايد توسط يك روانشناس مجرب تائيد گردد."_s;
}
QString InvalidProfileSentence() { return u"با توجه به تعداد سوالات بدون پاسخ، پروفايل فاقد اعتبار مي باشد."_s; }
QString InvalidDimensionSentence(int dimension)
{
    return u"با توجه به بيش از 40 درصد سوالات مربوط به بعد "_s + dimensionTexts().at(dimension).name
        + u" پاسخ داده نشده، اين بعد فاقد اعتبار مي باشد."_s;
}
QString DimensionHeading(int dimension) { return dimensionTexts().at(dimension).heading; }
QString HealthySentence() { return u"با توجه به نمره T، آزمودني در اين بعد در طبقه بندي افراد سالم قرار مي گيرد."_s; }
QString PatientSentence() { return u"با توجه به نمره T، آزمودني در اين بعد در طبقه بندي افراد بيمار قرار مي گيرد."_s; }
QString NormalSentence() { return u"با توجه به نمره خام، آزمودني در اين بعد در طبقه بندي افراد نرمال قرار مي گيرد."_s; }
QString NeuroticSentence()
{
    return u"با توجه به نمره خام، آزمودني در اين بعد در طبقه بندي افراد نوروتيک قرار مي گيرد."_s;
}
QString PsychoticSentence()
{
    return u"با توجه به نمره خام، آزمودني در اين بعد در طبقه بندي افراد سايکوتيک قرار مي گيرد."_s;
}

QString BuildInterpretation(InterpretationRule rule, const InterpretationInput& input)
{
    QString text = InterpretationDisclaimer() + Crlf + Crlf;
    // Exactly 18 unanswered items still get the full text; 19 end it here, before any dimension
    // heading.
    if (NumberFromText(input.unanswered) > 18)
        return text + InvalidProfileSentence() + Crlf;
    for (int d = 0; d < 9; ++d) {
        text += DimensionHeading(d) + Crlf;
        // Under 60 percent answered means over 40 percent unanswered, so 60 itself passes. The
        // notice doesn't replace the category line, which still follows when the score has a
        // number.
        if (NumberFromText(input.answeredPercent[d]) < 60)
            text += InvalidDimensionSentence(d) + Crlf;
        if (const auto sentence = categorySentence(rule, input.scores[d]))
            text += *sentence + Crlf;
    }
    return text;
}

QString StoredTextToBox(const QString& stored)
{
    QString box = stored;
    // Pairs go first; replacing lone CRs first would turn each CR LF into two line feeds.
    box.replace(Crlf, u"\n"_s);
    box.replace(u'\r', u'\n');
    return box;
}

QString BoxTextToStored(const QString& box)
{
    QString stored = box;
    // Reducing pairs to LF first keeps an existing CR LF from becoming CR CR LF in the next step.
    stored.replace(Crlf, u"\n"_s);
    stored.replace(u"\n"_s, Crlf);
    return stored;
}
