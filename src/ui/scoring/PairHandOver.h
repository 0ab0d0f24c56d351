#pragma once
#include <QString>
#include <functional>

#include "core/IdentityLine.h"
#include "core/Scoring.h"

class FrmkLID;

// What the pair scoring hands to the pair profile window.
struct PairSubject {
    QString code; // as typed: the caption of Lblaz1 or Lblaz2
    QString identityLine; // with "كد آزمودني اول: " or "كد آزمودني دوم: " in front
    SubjectIdentity identity;
    RawResults raw; // as stored in the subject's IDE row
};

struct PairHandOver {
    PairSubject first;
    PairSubject second;
};

// Set by the pair profile window. subjectScored runs after each subject is stored
// (1 or 2: the window is made, hidden, and takes the identity line into Txtid1 or
// Txtid2); show runs after both, to show it modeless, without owner. Unset hooks do
// nothing.
struct PairProfileHooks {
    std::function<void(FrmkLID* scoring, int subject, const PairSubject& data)> subjectScored;
    std::function<void(FrmkLID* scoring, const PairHandOver& pair)> show;
};

namespace PairProfile {
void setHooks(const PairProfileHooks& hooks);
const PairProfileHooks& hooks();
}
