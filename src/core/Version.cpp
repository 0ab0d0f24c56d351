/*
 * Builds the title text and compares a version file's number with the program's own, made by
 * joining the digits: 3 and 5 give 35.
 */
#include "core/Version.h"
#include "core/NumberText.h"

namespace Program {
QString VersionText()
{
    return QString::fromLatin1(Title) + u' ' + QString::number(Major) + u'.' + QString::number(Minor);
}

double VersionComparisonNumber(int major, int minor)
{
    return NumberFromText(QString::number(major) + QString::number(minor));
}

bool IsNewerVersion(const QString& versionFileText, int major, int minor)
{
    return NumberFromText(versionFileText) > VersionComparisonNumber(major, minor);
}
}
