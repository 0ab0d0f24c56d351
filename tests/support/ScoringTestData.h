/*
 * Works out, in integer arithmetic, the texts the program should store for an answer sheet, and
 * puts subjects into the test database. For() turns 90 answers into four strings joined with "|",
 * in the column order of the matching SELECT, so a fetched row can be compared field by field.
 * Register and RegisterMany write the input rows those results belong to. Answer lists must hold
 * 90 entries, question 1 at index 0.
 */
#pragma once
// Shared by the scoring tests: the questionnaire's key written out again and a plain
// re-computation of every stored text from it, on whole answers "0".."4" and "".
#include <QList>
#include <algorithm>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "support/ScoringKey.h"
#include "support/TestSupport.h"

namespace Expected {

inline int Value(const QString& t) { return t.isEmpty() ? 0 : t.toInt(); }
inline int SumOf(const QStringList& a, const QList<int>& items)
{
    // Question numbers start at 1, list indexes at 0.
    int s = 0;
    for (int i : items)
        s += Value(a[i - 1]);
    return s;
}
inline QString StripZeros(QString s)
{
    // Can leave nothing: "50" becomes "5", but "00" becomes "".
    while (s.endsWith(u'0'))
        s.chop(1);
    return s;
}
// "#########.##" on sum / n, "0" for a zero sum.
inline QString Mean(int sum, int n)
{
    if (sum == 0)
        return QStringLiteral("0");
    // Rounds half up without floating point: sum 5 over 12 items gives 1012 / 24 = 42, so ".42".
    // Below 1 there is no leading zero, and a whole mean keeps its point: 24 over 12 gives "2.".
    const int hundredths = (sum * 200 + n) / (2 * n);
    const QString whole = hundredths >= 100 ? QString::number(hundredths / 100) : QString();
    return whole + u'.' + StripZeros(QString::number(hundredths % 100).rightJustified(2, u'0'));
}
// "#,##0.###" on total / 90, then cut after two decimals.
inline QString Gsi(int total)
{
    // Rounding to three decimals comes before the cut to two: total 359 gives 3989 thousandths, so
    // "3.98", where rounding straight to two would give 3.99. Total 0 gives "0.".
    const int thousandths = (total * 2000 + 90) / 180;
    const QString frac = StripZeros(QString::number(thousandths % 1000).rightJustified(3, u'0'));
    return QString::number(thousandths / 1000) + u'.' + frac.left(2);
}
// total / pst in plain decimals, cut after two decimals; "0" when pst is 0.
inline QString Psdi(int total, int pst)
{
    if (pst == 0)
        return QStringLiteral("0");
    if (total % pst == 0)
        return QString::number(total / pst);
    const int hundredths = total * 100 / pst;
    QString frac = QString::number(hundredths % 100).rightJustified(2, u'0');
    // 100 / 40 ends at 2.5, so its zero goes and "2.5" stays. 74 / 67 is 1.104..., cut to "1.10",
    // and that zero is a real digit.
    if ((total * 100) % pst == 0)
        frac = StripZeros(frac); // the quotient ends within two decimals
    return QString::number(total / pst) + u'.' + frac;
}
// Rounds half up to a whole percent: 4 of 6 gives 806 / 12 = 67.
inline QString Percent(int answered, int n) { return QString::number((answered * 200 + n) / (2 * n)); }

struct Stored {
    QString ide; // SOM|OC|INT|DEP|ANX|HOS|PHOB|PAR|PYS|GSI|PST|PSDI|Other
    QString tide; // PYS..SOM|GSI|PST|PSDI|Bedoon (norm values empty)
    QString ride; // PYS..SOM
    QString sumide; // PYS..SOM
};

inline Stored For(const QStringList& a)
{
    int total = 0, zeros = 0, blanks = 0;
    for (const QString& t : a) {
        total += Value(t);
        if (t == QLatin1String("0"))
            ++zeros;
        if (t.isEmpty())
            ++blanks;
    }
    // Only a written "0" lowers pst; a blank adds nothing to the total but still counts here. With
    // 88 zeros, one "4" and one blank, pst is 2.
    const int pst = 90 - zeros;
    QStringList ide(9), ride, sums;
    for (int k = 0; k < 9; ++k) {
        const Dim& d = Dims()[k];
        // Dims() starts with PYS while this string starts with SOM, so the slots are filled from
        // the back. Blanks count as 0 and the divisor stays the full item count.
        ide[8 - k] = Mean(SumOf(a, d.items), int(d.items.size()));
        int answered = 0;
        for (int i : d.items)
            answered += a[i - 1].isEmpty() ? 0 : 1;
        ride << Percent(answered, int(d.items.size()));
        sums << QString::number(SumOf(a, d.items));
    }
    ide << Gsi(total) << QString::number(pst) << Psdi(total, pst) << Mean(SumOf(a, kOther), 7);
    Stored s;
    s.ide = ide.join(u'|');
    // Twelve bars make twelve empty fields, leaving the number of blanks as the thirteenth.
    s.tide = QStringLiteral("||||||||||||") + QString::number(blanks);
    s.ride = ride.join(u'|');
    s.sumide = sums.join(u'|');
    return s;
}

// The column order must match the strings in Stored; INT is quoted because it is an SQL keyword.
inline const char* kIdeSql
    = "SELECT SOM, OC, \"INT\", DEP, ANX, HOS, PHOB, PAR, PYS, GSI, PST, PSDI, Other FROM IDE WHERE Code = ?";
inline const char* kTideSql
    = "SELECT PYS, PAR, PHOB, HOS, ANX, DEP, \"INT\", OC, SOM, GSI, PST, PSDI, Bedoon FROM TIDE WHERE Code = ?";
inline const char* kRideSql = "SELECT PYS, PAR, PHOB, HOS, ANX, DEP, \"INT\", OC, SOM FROM RIDE WHERE Code = ?";
inline const char* kSumSql = "SELECT PYS, PAR, PHOB, HOS, ANX, DEP, \"INT\", OC, SOM FROM SUMIDE WHERE Code = ?";

// A registered subject with its answers (nullptr: no Answer row).
inline void Register(const TestFolder& folder, const QString& code, const QString& sex, const QString& age,
    const QStringList* answers, const QString& first = QStringLiteral("A"), const QString& last = QStringLiteral("B"))
{
    folder.exec("DBAshvel.mdb",
        "INSERT INTO IDE (Code, FName, LName, Jens, Sen, Taahol, Tahsil, \"Group\", \"Date\", \"Time\") "
        "VALUES (?, ?, ?, ?, ?, 'M', 'E', 'A', '1402/01/01', '10:00')",
        { code, first, last, sex, age });
    if (!answers)
        return;
    // The answer columns are named by the numbers 1 to 90, hence the quotes. Names, marks and
    // binds grow together to 91 each.
    QString cols = QStringLiteral("Code"), marks = QStringLiteral("?");
    QVariantList binds = { code };
    for (int i = 1; i <= 90; ++i) {
        cols += QStringLiteral(", \"%1\"").arg(i);
        marks += QStringLiteral(", ?");
        binds << (*answers)[i - 1];
    }
    folder.exec("DBAshvel.mdb", QStringLiteral("INSERT INTO Answer (%1) VALUES (%2)").arg(cols, marks), binds);
}

// Many subjects at once, in statements of up to 100 rows.
struct Subject {
    QString code, sex, age;
    QStringList answers;
};
inline void RegisterMany(const TestFolder& folder, const QList<Subject>& subjects)
{
    QString cols = QStringLiteral("Code");
    for (int i = 1; i <= 90; ++i)
        cols += QStringLiteral(", \"%1\"").arg(i);
    QString answerRow = QStringLiteral("(?");
    for (int i = 1; i <= 90; ++i)
        answerRow += QStringLiteral(", ?");
    answerRow += u')';
    // 250 subjects go in as 100, 100 and 50; an empty list runs no statement. A full batch binds
    // 9100 values for Answer, and a subject without exactly 90 answers would put binds and marks
    // out of step.
    for (qsizetype from = 0; from < subjects.size(); from += 100) {
        QStringList ideRows, answerRows;
        QVariantList ideBinds, answerBinds;
        for (qsizetype k = from; k < std::min(from + 100, subjects.size()); ++k) {
            const Subject& s = subjects[k];
            ideRows << QStringLiteral("(?, 'A', 'B', ?, ?, 'M', 'E', 'A')");
            ideBinds << s.code << s.sex << s.age;
            answerRows << answerRow;
            answerBinds << s.code;
            for (const QString& a : s.answers)
                answerBinds << a;
        }
        folder.exec("DBAshvel.mdb",
            "INSERT INTO IDE (Code, FName, LName, Jens, Sen, Taahol, Tahsil, \"Group\") VALUES " + ideRows.join(u','),
            ideBinds);
        folder.exec("DBAshvel.mdb", QStringLiteral("INSERT INTO Answer (%1) VALUES ").arg(cols) + answerRows.join(u','),
            answerBinds);
    }
}

// The same answer to all 90 questions; an empty t makes a blank sheet.
inline QStringList Filled(const QString& t) { return QStringList(90, t); }

} // namespace Expected
