#pragma once
#include <QImage>
#include <QString>
#include <memory>

#include "core/IdentityLine.h"
#include "data/ClinicStore.h"
#include "reports/engine/Report.h"

// The one-subject profile sheet DataR2: the clinic's name and logo, the title, the
// date and identity row, the picture of the profile window and the saved
// interpretation, with the clinic's address and contact lines in the page footer.
// The pair window prints the two identity lines in place of the identity row and no
// interpretation.
//
// The sheet prints exactly once, whatever rows the caller's tables hold; a long
// interpretation goes on over further pages, each with the footer.

struct ProfileSheetSubject {
    SubjectIdentity identity;
    QString group;
    QString date;
    QString savedInterpretation; // TIDE.Tafsir or Tafsir1 as stored, never the text being edited
};

struct ProfileSheetPair {
    QString firstIdentityLine;
    QString secondIdentityLine;
};

// The sheet as designed, with nothing filled in (design captions, empty values).
std::unique_ptr<Reports::Report> ProfileSheetLayout();

// The sheet filled for a single-subject window (norm or raw) ...
std::unique_ptr<Reports::Report> ProfileSheet(
    const QImage& picture, const ClinicDetails& clinic, const ProfileSheetSubject& subject);
// ... and for the pair window.
std::unique_ptr<Reports::Report> PairProfileSheet(
    const QImage& picture, const ClinicDetails& clinic, const ProfileSheetPair& pair);

// The names of the identity row's captions and values, which the pair sheet hides.
QStringList ProfileSheetIdentityItems();
