#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

#include "core/ProfilePlot.h"

// The Word export of a profile window: a .docx that holds an empty paragraph, the
// window's picture, an empty paragraph, then the window's text one paragraph per
// line, every paragraph right to left and justified. The picture is in the document
// itself; nothing is written beside it.
namespace WordExport {

// The single windows' text: the identity line, an empty line, the saved interpretation.
QString SingleText(const QString& identityLine, const QString& savedInterpretation);
// The pair window's text: subject 1's identity line, an empty line, subject 2's.
QString PairText(const QString& firstIdentityLine, const QString& secondIdentityLine);

// The part of the capture that the window's picture box holds, from its top-left
// corner (13410 x 8730 twips in the norm window, 13230 x 8730 in the others).
QImage PictureOf(const QImage& capture, ProfileChartKind kind);

// The whole document in memory; false with a reason (English) when it cannot be made.
bool Build(const QImage& picture, const QString& text, QByteArray* out, QString* error);

// "Ashvel-<code>.docx", the code made safe to stand in a file name: no folder steps,
// separators, control characters or characters file systems refuse.
QString DefaultFileName(const QString& code);

// Writes the document beside the file and renames it over it when whole: an existing
// file is replaced only by a complete one. *error in Persian, the system's words after.
bool Save(const QString& path, const QByteArray& document, QString* error);

}
