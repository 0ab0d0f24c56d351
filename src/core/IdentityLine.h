#pragma once
#include <QString>

// The one-line description of a subject that the profile windows show, print and export.
struct SubjectIdentity {
    QString code; // as stored
    QString firstName;
    QString lastName;
    QString age;
    QString sex;
    QString maritalStatus;
    QString education;
};

// The first label of the single-subject line, "كد آزمودني: ".
QString IdentityCodeLabel();
// The first label of a pair subject's line: 1 gives "كد آزمودني اول: ", 2 "كد آزمودني دوم: ".
QString PairIdentityCodeLabel(int subject);

// Six parts joined by "  -  ", each label followed directly by its value as it stands
// (no trimming; an empty value leaves its label alone).
QString IdentityLine(const SubjectIdentity& subject, const QString& codeLabel = IdentityCodeLabel());
