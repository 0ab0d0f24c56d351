#pragma once
#include "core/BidiText.h"

#include <QDir>
#include <QString>

// How a failure is worded everywhere: the program's own Persian reason first, then
// what the system said, on a line of its own and set apart so its Latin words keep
// their order inside the right-to-left message.
namespace Reason {
inline QString withDetail(const QString& reason, const QString& detail)
{
    return detail.isEmpty() ? reason : reason + u'\n' + BidiText::isolate(detail);
}

// A path inside a message: in guillemets, with the desktop's separators, left to right.
inline QString quotedPath(const QString& path)
{
    return QChar(0x00AB) + BidiText::ltr(QDir::toNativeSeparators(path)) + QChar(0x00BB);
}

// The Persian words for a cause the user can act on (a full disk, a name too long, a
// drive that could not be read, a read-only place, no permission); empty for the rest,
// whose system words alone follow the reason.
QString systemCause(int errnum);

// The system's words for errnum, as the desktop spells them.
QString systemWords(int errnum);

// reason, the cause the user can act on when there is one, and the system's words.
QString withSystemError(const QString& reason, int errnum);
}
