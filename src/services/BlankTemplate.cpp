/*
 * Puts a writable copy of the shipped template into a folder the caller names, making the folder
 * first when it is absent. Free names are tried in turn, and the result is a bool with the path or
 * a message through pointers that may be null.
 */
#include "services/BlankTemplate.h"

#include "core/BidiText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace BlankTemplate {
bool copyForFilling(const QString& programFolder, const QString& targetFolder, QString* copyPath, QString* error)
{
    const QString shipped = QDir(programFolder).filePath(QLatin1String(FileName));
    if (!QFileInfo(shipped).isFile()) {
        if (error)
            *error = QString::fromUtf16(u"فايل خام «%1» در پوشه برنامه نيست.")
                         .arg(BidiText::ltr(QDir::toNativeSeparators(shipped)));
        return false;
    }
    // mkpath also makes missing parent folders and returns true when the folder is already there.
    if (!QDir().mkpath(targetFolder)) {
        if (error)
            *error = QString::fromUtf16(u"پوشه «%1» ساخته نشد.")
                         .arg(BidiText::ltr(QDir::toNativeSeparators(targetFolder)));
        return false;
    }
    const QDir target(targetFolder);
    const QFileInfo name { QString::fromLatin1(FileName) };
    // n = 1 gives the plain name and 2 to 999 a numbered one; when all 999 are taken the loop ends
    // and the last message is given.
    for (int n = 1; n < 1000; ++n) {
        const QString candidate = target.filePath(n == 1
                ? name.fileName()
                : QStringLiteral("%1 (%2).%3").arg(name.completeBaseName()).arg(n).arg(name.suffix()));
        if (QFileInfo::exists(candidate))
            continue; // perhaps an earlier copy the clinician filled
        QFile source(shipped);
        // QFile::copy does not overwrite, so a file that appears under this name after the check
        // above makes the copy fail and is kept.
        if (!source.copy(candidate)) {
            if (error)
                *error = QString::fromUtf16(u"رونوشت «%1» نوشته نشد: %2")
                             .arg(BidiText::ltr(QDir::toNativeSeparators(candidate)),
                                 BidiText::isolate(source.errorString()));
            return false;
        }
        // An installed template may be read-only; the copy is there to be filled.
        QFile::setPermissions(candidate, QFile::permissions(candidate) | QFile::WriteOwner | QFile::WriteUser);
        if (copyPath)
            *copyPath = candidate;
        return true;
    }
    if (error)
        *error = QString::fromUtf16(u"در پوشه «%1» نامي براي رونوشت تازه نماند.")
                     .arg(BidiText::ltr(QDir::toNativeSeparators(target.path())));
    return false;
}
}
