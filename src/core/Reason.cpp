#include "core/Reason.h"

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace Reason {
QString systemCause(int errnum)
{
    switch (errnum) {
    case ENOSPC:
    case EDQUOT:
        return u"جاي خالي روي ديسک نمانده است."_s;
    case ENAMETOOLONG:
        return u"نام فايل براي اين ديسک بلندتر از حد است."_s;
    case EIO:
        return u"فايل يا ديسک خوانده نشد (خطاي ورودي و خروجي)."_s;
    case EROFS:
        return u"اين ديسک فقط خواندني است."_s;
    case EACCES:
    case EPERM:
        return u"اجازه نوشتن در اين محل نيست."_s;
    default:
        return {};
    }
}

QString systemWords(int errnum) { return QString::fromLocal8Bit(std::strerror(errnum)); }

QString withSystemError(const QString& reason, int errnum)
{
    const QString cause = systemCause(errnum);
    return withDetail(cause.isEmpty() ? reason : reason + u' ' + cause, systemWords(errnum));
}
}
