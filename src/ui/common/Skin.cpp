#include "ui/common/Skin.h"
#include "core/ProgramFolder.h"
#include "formats/StagedFile.h"

#include <QFile>
#include <QVariant>
#include <QWidget>

namespace Skin {
QString readSkinNumberText()
{
    QFile f(ProgramFolder::filePath(QStringLiteral("skin/skin.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString line = QString::fromLatin1(f.readLine(256));
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    const int comma = line.indexOf(u',');
    if (comma >= 0)
        line.truncate(comma);
    return line;
}

// Blanks around the digits are allowed: " 7 " gives 7, while "49", "abc" and an empty text give 0.
int parseSkinNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return (ok && n >= 1 && n <= 48) ? n : 0;
}

bool applySkin(QWidget* window, int number)
{
    if (!window || number < 1 || number > 48)
        return false;
    QFile f(ProgramFolder::filePath(QStringLiteral("skin/%1.skn").arg(number)));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Set before the style sheet, so that a rule testing this property already matches when the
    // sheet is applied.
    window->setProperty("skinned", true);
    // Skins laid out by earlier versions placed group titles "top right", which Qt mirrors
    // to the left of a right-to-left window; the position is logical, its start is "left".
    QString sheet = QString::fromUtf8(f.read(1 << 20));
    sheet.replace(QStringLiteral("subcontrol-position: top right"), QStringLiteral("subcontrol-position: top left"));
    window->setStyleSheet(sheet);
    return true;
}

QString ApplySavedSkin(QWidget* window)
{
    const QString text = readSkinNumberText();
    applySkin(window, parseSkinNumber(text));
    return text;
}

bool saveSkinNumber(int number)
{
    if (number < 1 || number > 48)
        return false;
    StagedFile f(ProgramFolder::filePath(QStringLiteral("skin/skin.txt")));
    QString error;
    // A folder sync that failed after the rename leaves the new number in place.
    return f.open(&error) && f.write(QByteArray::number(number) + "\r\n", &error) && (f.commit(&error) || f.renamed());
}
}
