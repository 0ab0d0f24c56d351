#pragma once
#include <QString>

// Paths, file names and Latin details inside a right-to-left message: set apart with
// Unicode isolates so that a leading "/" or a trailing "." stays where it was written.
namespace BidiText {
// Left to right inside the message (LRI ... PDI): paths, file names, English details.
inline QString ltr(const QString& text) { return QChar(0x2066) + text + QChar(0x2069); }
// Direction taken from the text itself (FSI ... PDI): a detail that may be Persian or Latin.
inline QString isolate(const QString& text) { return QChar(0x2068) + text + QChar(0x2069); }
}
