#pragma once
#include <QString>
#include <functional>
#include <optional>

class RecordView;

// Registering a subject: the checks of the panel, the proposed code and the
// writing of the subject's IDE and Answer rows.
namespace Registration {

// What the panel holds when "ذخيره" is pressed (the lists already copied).
struct Details {
    QString code; // as typed; trimmed by the checks
    QString firstName;
    QString familyName;
    QString sex;
    QString age;
    QString marital;
    QString group;
    QString education;
};

// The detail that stops a save, in the order the checks run.
enum class Field { Code, FirstName, FamilyName, Sex, Age, Marital, Group, Education };

struct Problem {
    Field field;
    QString notice;
};

// The first missing detail (only the code is trimmed first; blanks count as
// given), or an age that is not digits (pasted text passes the key filter).
std::optional<Problem> firstProblem(const Details& details);

// The notice that refuses an age as registration refuses it ("" when it is given
// and is digits only): the norm group is chosen by the age's value.
QString AgeNotice(const QString& age);

QString TakenCodeNotice(); // "فردديگري با اين کد ثبت شده"
QString SavedNotice(); // "ذخيره شد"
QString NotANumberNotice(); // "شما بايد عدد وارد كنيد"

// The first whole number above the last code's value whose text no subject holds.
// Ends for every last code: when adding 1 no longer yields a new text (a code such
// as "1E+16"), the search goes on from 1. rowCount bounds it: among rowCount + 1
// different texts one is always free.
QString ProposeCode(const QString& lastCode, const std::function<bool(const QString&)>& taken, qint64 rowCount);

// A code is taken while any of the subject tables (IDE, Answer, TIDE, RIDE, SUMIDE)
// holds a row with it: a leftover of an older file or an interrupted delete would
// otherwise hand its answers and results to the new subject. Empty when the files
// cannot be read (*error says why).
std::optional<bool> CodeTaken(const QString& code, QString* error = nullptr);

// The proposal of the registration panel: "1" when IDE holds no row, else
// ProposeCode over the code of IDE's last row, skipping taken codes. Reads the last
// row only, never the whole table. Empty when the files cannot be read.
QString ProposeNextCode(QString* error = nullptr);

// Writes the pending new IDE row of `ide` and a new Answer row (the code and 90
// empty answers) through `answer`, IDE first, in one transaction. On failure
// nothing is written, *error says why, and the views are as before the call: `ide`
// holds the same pending row again and `answer` none.
bool Commit(RecordView* ide, RecordView* answer, const QString& code, QString* error);
}
