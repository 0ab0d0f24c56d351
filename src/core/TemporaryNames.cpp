#include "core/TemporaryNames.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int TailLength = 6;

// The target name as it appears in its temporaries: whole, or cut at the last whole
// character that keeps it within MaxTargetBytes.
QString stem(const QString& targetName)
{
    QString s = targetName;
    while (QFile::encodeName(s).size() > TemporaryNames::MaxTargetBytes) {
        s.chop(1);
        if (!s.isEmpty() && s.back().isHighSurrogate())
            s.chop(1);
    }
    return s;
}

bool isTail(QStringView t)
{
    if (t.size() != TailLength)
        return false;
    for (QChar c : t)
        if (!(c.unicode() < 128 && (c.isLetterOrNumber())))
            return false;
    return true;
}
}

namespace TemporaryNames {
QString beside(const QString& targetPath)
{
    QString tail;
    for (int i = 0; i < TailLength; ++i)
        tail += QLatin1Char(Alphabet[QRandomGenerator::global()->bounded(int(sizeof Alphabet - 1))]);
    const QFileInfo fi(targetPath);
    return fi.absolutePath() + QStringLiteral("/.") + stem(fi.fileName()) + u'.' + tail;
}

bool isTemporaryOf(const QString& fileName, const QString& targetName)
{
    const QString head = u'.' + stem(targetName) + u'.';
    if (!fileName.startsWith(head))
        return false;
    QStringView rest = QStringView(fileName).mid(head.size());
    if (rest.size() > TailLength) {
        bool suffixed = false;
        for (const char* suffix : SqliteSuffixes)
            if (rest.mid(TailLength) == QLatin1String(suffix))
                suffixed = true;
        if (!suffixed)
            return false;
        rest = rest.left(TailLength);
    }
    return isTail(rest);
}

QStringList programFolderTargets()
{
    // The database files (the write check's probe is named beside DBAshvel.mdb), the
    // logo, the skin number and the note of a backup's renames.
    return { QStringLiteral("DBAshvel.mdb"), QStringLiteral("Theme.skn"), QStringLiteral("ThemeB.skn"),
        QStringLiteral("Logo.skn"), QStringLiteral("Ashvel.jpg"), QStringLiteral("skin/skin.txt"),
        QStringLiteral(".backup-pending") };
}
}
