#pragma once
#include <QString>
#include <array>

#include "core/IdentityLine.h"
#include "core/Scoring.h"

// What the scoring window hands to a single-subject profile window: the subject
// as its boxes showed it at the click (unsaved edits included), kept by the
// profile window from then on.
struct ProfileInput {
    QString code; // the identity panel's code
    QString identityLine; // IdentityLine with the single-subject label
    SubjectIdentity identity;
    // The twelve raw texts in the chart's order: SOM, OC, INT, DEP, ANX, HOS, PHOB,
    // PAR, PYS, GSI, PSDI, PST.
    std::array<QString, 12> raw;
    QString sex;
    QString age;
};

// One subject of the pair profile.
struct PairSubject {
    QString code; // as typed: the caption of Lblaz1 or Lblaz2
    QString identityLine; // with "كد آزمودني اول: " or "كد آزمودني دوم: " in front
    SubjectIdentity identity;
    RawResults raw; // as stored in the subject's IDE row
};

struct PairProfileInput {
    PairSubject first;
    PairSubject second;
};
