#include "platform/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QSet>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <future>

namespace {
// The installed families of each named one, decided when the substitutions are
// installed, and whether the first alone stands for them (its alternates told to
// fontconfig).
struct Decided {
    QStringList families;
    bool firstAlone = false;
};

QHash<QString, Decided>& decidedFamilies()
{
    static QHash<QString, Decided> decided;
    return decided;
}

// Tells fontconfig that each first family, when a font asks for it first, is followed
// by its alternates, in order, before every other font. A font of one family then
// finds a glyph it lacks in the same faces, in the same order, as one that lists the
// alternates itself; but only when such a glyph is met, where a font listing them has
// fontconfig sort every installed font for fallbacks as soon as it is first drawn.
bool teachAlternates(const QList<QStringList>& chains)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">"
                                 "<fontconfig>");
    for (const QStringList& chain : chains) {
        xml += QStringLiteral("<match target=\"pattern\"><test qual=\"first\" name=\"family\" compare=\"eq\"><string>")
            + chain.first().toHtmlEscaped()
            + QStringLiteral("</string></test><edit name=\"family\" mode=\"append\" binding=\"strong\">");
        for (qsizetype i = 1; i < chain.size(); ++i)
            xml += QStringLiteral("<string>") + chain.at(i).toHtmlEscaped() + QStringLiteral("</string>");
        xml += QStringLiteral("</edit></match>");
    }
    xml += QStringLiteral("</fontconfig>");
    const QByteArray utf8 = xml.toUtf8();
    return FcConfigParseAndLoadFromMemory(
               FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(utf8.constData()), FcFalse)
        == FcTrue;
}

std::future<void>& fontSystemStarted()
{
    static std::future<void> started;
    return started;
}
}

void StartFontSystem()
{
    if (!fontSystemStarted().valid())
        fontSystemStarted() = std::async(std::launch::async, [] { FcInit(); });
}

void InstallFontSubstitutions()
{
    if (fontSystemStarted().valid())
        fontSystemStarted().wait();
    const QStringList persian
        = { QStringLiteral("Nazli"), QStringLiteral("Noto Naskh Arabic"), QStringLiteral("Noto Sans Arabic") };
    const QStringList latin
        = { QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans Arabic") };
    const std::pair<QString, QStringList> substitutions[] = {
        { QStringLiteral("B Nazanin"), persian },
        { QStringLiteral("B Mitra"), { QStringLiteral("Noto Naskh Arabic"), QStringLiteral("Nazli") } },
        { QStringLiteral("B Titr"), { QStringLiteral("Titr"), QStringLiteral("Noto Naskh Arabic") } },
        // The Latin families too: left to fontconfig, they would follow the desktop's language
        // (DejaVu Sans on a Persian desktop, Noto Sans elsewhere) and the windows, prints and
        // exported pictures would change with it.
        { QStringLiteral("Arial"), latin },
        { QStringLiteral("MS Sans Serif"), latin },
        { QStringLiteral("Tahoma"), latin },
        { QStringLiteral("Segoe UI"), latin },
    };
    const QStringList installed = QFontDatabase::families();
    QHash<QString, Decided>& decided = decidedFamilies();
    for (const auto& [named, substitutes] : substitutions) {
        QFont::insertSubstitutions(named, substitutes);
        QStringList families;
        for (const QString& f : QStringList { named } + substitutes) {
            const auto at = std::find_if(installed.cbegin(), installed.cend(),
                [&](const QString& i) { return i.compare(f, Qt::CaseInsensitive) == 0; });
            if (at != installed.cend() && !families.contains(*at))
                families << *at;
        }
        if (!families.isEmpty())
            decided.insert(named, { families, false });
    }
    // One rule per first family; two named fonts that share a first family but not
    // its alternates keep listing theirs.
    QHash<QString, QStringList> chainOf;
    QSet<QString> disagreeing;
    for (const Decided& d : std::as_const(decided)) {
        const QString first = d.families.first().toCaseFolded();
        const auto at = chainOf.constFind(first);
        if (at != chainOf.cend() && *at != d.families)
            disagreeing.insert(first);
        chainOf.insert(first, d.families);
    }
    QList<QStringList> chains;
    for (auto it = chainOf.cbegin(); it != chainOf.cend(); ++it)
        if (it->size() > 1 && !disagreeing.contains(it.key()))
            chains << *it;
    // Once: the rules stay with fontconfig until the program ends.
    static const bool taught = chains.isEmpty() || teachAlternates(chains);
    if (!taught)
        return;
    for (Decided& d : decided)
        d.firstAlone = !disagreeing.contains(d.families.first().toCaseFolded());
}

QStringList InstalledFamilies(const QString& named)
{
    // A family without substitutes (or none installed) is left to the font system, as before.
    const auto at = decidedFamilies().constFind(named);
    if (at == decidedFamilies().cend())
        return { named };
    return at->firstAlone ? at->families.mid(0, 1) : at->families;
}
