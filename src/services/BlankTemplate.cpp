#include "services/BlankTemplate.h"

#include "core/BidiText.h"
#include "core/Reason.h"
#include "formats/StagedFile.h"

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
    if (!QDir().mkpath(targetFolder)) {
        if (error)
            *error = QString::fromUtf16(u"پوشه «%1» ساخته نشد.")
                         .arg(BidiText::ltr(QDir::toNativeSeparators(targetFolder)));
        return false;
    }
    const QDir target(targetFolder);
    const QFileInfo name { QString::fromLatin1(FileName) };
    for (int n = 1; n < 1000; ++n) {
        const QString candidate = target.filePath(n == 1
                ? name.fileName()
                : QStringLiteral("%1 (%2).%3").arg(name.completeBaseName()).arg(n).arg(name.suffix()));
        if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
            continue; // perhaps an earlier copy the clinician filled
        QFile source(shipped);
        if (!source.open(QIODevice::ReadOnly)) {
            if (error)
                *error = Reason::withDetail(QString::fromUtf16(u"فايل خام «%1» خوانده نشد.")
                                                .arg(BidiText::ltr(QDir::toNativeSeparators(shipped))),
                    source.errorString());
            return false;
        }
        const QByteArray bytes = source.readAll();
        if (source.error() != QFileDevice::NoError) {
            if (error)
                *error = Reason::withDetail(QString::fromUtf16(u"فايل خام «%1» خوانده نشد.")
                                                .arg(BidiText::ltr(QDir::toNativeSeparators(shipped))),
                    source.errorString());
            return false;
        }
        // Written whole beside its name and renamed into it: a full disk leaves no
        // half copy for the clinician to fill.
        StagedFile copy(candidate);
        if (!copy.open(error) || !copy.write(bytes, error) || !copy.commit(error))
            return false;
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
