/*
 * Builds the subject line by pairing labels with stored values and joining the pairs once, so
 * separators fall only between parts, even beside empty values.
 */
#include "core/IdentityLine.h"

#include <QStringList>

QString IdentityCodeLabel() { return QStringLiteral(u"كد آزمودني: "); }

QString PairIdentityCodeLabel(int subject)
{
    // Any number other than 1 takes the second subject's label.
    return subject == 1 ? QStringLiteral(u"كد آزمودني اول: ") : QStringLiteral(u"كد آزمودني دوم: ");
}

QString IdentityLine(const SubjectIdentity& s, const QString& codeLabel)
{
    const QStringList parts = {
        codeLabel + s.code,
        QStringLiteral(u"نام و نام خانوادگي: ") + s.firstName + u' ' + s.lastName,
        QStringLiteral(u"سن: ") + s.age,
        QStringLiteral(u"جنس: ") + s.sex,
        QStringLiteral(u"وضعيت تاهل: ") + s.maritalStatus,
        QStringLiteral(u"ميزان تحصيلات: ") + s.education,
    };
    return parts.join(QStringLiteral("  -  "));
}
