#pragma once
#include <QImage>
#include <QString>

#include "core/ProfilePlot.h"

class QWidget;

// The print (profile sheet) and the Word export of the three profile windows. The
// windows capture themselves and hand over what they show as values; these take it
// from there. Every box goes through the dialog seam.
namespace ProfileOutput {

struct Profile {
    ProfileChartKind kind = ProfileChartKind::Raw;
    // The subject the window shows (single windows) or pair subject 2, whose code
    // names the exported file.
    QString code;
    // Single windows: the identity line and the saved interpretation as stored.
    QString identityLine;
    QString savedInterpretation;
    // The pair window: the two identity lines.
    QString firstIdentityLine;
    QString secondIdentityLine;

    bool isPair() const { return kind == ProfileChartKind::Pair; }
};

// Fills the profile sheet with the capture, the clinic's details and the subject's
// identity (read again from the subject's row) and shows it in the modeless print
// preview. A null capture (already reported by the window) prints nothing. False
// when nothing was shown.
bool printSheet(QWidget* owner, const QImage& capture, const Profile& profile);

// Asks where to save "Ashvel-<code>.docx" (the Documents folder first), builds the
// document whole, saves it atomically, says so, then opens it with the desktop's
// program for it. A failure says what failed and never shows the success box. False
// when no document was saved.
bool exportToWord(QWidget* owner, const QImage& capture, const Profile& profile);

// The folder the save dialog opens in.
QString documentsFolder();

// The texts of the boxes of the export.
QString savedText(const QString& path); // ": فايل شما", the file, ". ساخته شد"
QString saveTitle();
}
