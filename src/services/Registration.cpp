#include "services/Registration.h"

#include "data/Database.h"
#include "core/NumberText.h"
#include "data/RecordView.h"
#include "data/Tables.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace Registration {
namespace {

    // Only ASCII digits pass, so an age typed as ۲۵ is refused. An empty text passes, which is why
    // firstProblem tests for emptiness first.
    bool allDigits(const QString& s)
    {
        for (QChar c : s)
            if (c < u'0' || c > u'9')
                return false;
        return true;
    }
}

QString TakenCodeNotice() { return u"فردديگري با اين کد ثبت شده"_s; }
QString SavedNotice() { return u"ذخيره شد"_s; }
QString NotANumberNotice() { return u"شما بايد عدد وارد كنيد"_s; }

std::optional<Problem> firstProblem(const Details& d)
{
    // The order of the rows is the order of the notices: with the first name and the age both
    // missing, the first name is reported.
    const struct {
        Field field;
        QString text;
        const char16_t* notice;
    } checks[] = {
        { Field::Code, d.code.trimmed(), u"کد آزمودني را وارد کنيد" },
        { Field::FirstName, d.firstName, u"نام آزمودني را وارد کنيد" },
        { Field::FamilyName, d.familyName, u"نام خانوادگي آزمودني را وارد کنيد" },
        { Field::Sex, d.sex, u"جنسيت آزمودني را مشخص کنيد" },
        { Field::Age, d.age, u"سن آزمودني را وارد کنيد" },
        { Field::Marital, d.marital, u"وضعيت تاهل آزمودني را مشخص کنيد" },
        { Field::Group, d.group, u"گروه را مشخص کنيد" },
        { Field::Education, d.education, u"ميزان تحصيلات آزمودني را وارد کنيد" },
    };
    for (const auto& c : checks) {
        if (c.text.isEmpty())
            return Problem { c.field, QString::fromUtf16(c.notice) };
        // The norm group is chosen by the age's value: only digits are kept.
        if (c.field == Field::Age && !allDigits(c.text))
            return Problem { Field::Age, NotANumberNotice() };
    }
    return std::nullopt;
}

QString AgeNotice(const QString& age)
{
    Details d;
    // The other details get a filler text, so only the age can stop firstProblem and it meets the
    // same test as at registration.
    d.code = d.firstName = d.familyName = d.sex = d.marital = d.group = d.education = QStringLiteral("-");
    d.age = age;
    const std::optional<Problem> p = firstProblem(d);
    return p ? p->notice : QString();
}

QString ProposeCode(const QString& lastCode, const std::function<bool(const QString&)>& taken, qint64 rowCount)
{
    const qint64 tries = rowCount + 1;
    double value = NumberFromText(lastCode) + 1;
    QString previous;
    for (qint64 i = 0; i < tries; ++i) {
        const QString text = NumberToText(value);
        // Near 1E+16 neighbouring doubles are 2 apart, so adding 1 gives the same value and the
        // same text again; without this test the remaining tries would repeat one taken code.
        if (text == previous)
            break; // too large for +1 to make a new code
        if (!taken(text))
            return text;
        previous = text;
        value += 1;
    }
    // The second search does not depend on the last code: with rowCount 3 it tries "1" to "4".
    for (qint64 n = 1; n <= tries; ++n) {
        const QString text = QString::number(n);
        if (!taken(text))
            return text;
    }
    // Reached only when taken refuses more different texts than rowCount allows for.
    return QString::number(tries + 1);
}

namespace {
    // Views on the five subject tables, opened once and filtered for each code asked.
    class SubjectCodes {
    public:
        // Must succeed before the other methods are used. It stops at the first view that cannot
        // be read and passes on that view's error.
        bool open(QString* error)
        {
            for (RecordView& v : m_views) {
                if (!v.Refresh()) {
                    if (error)
                        *error = v.lastError();
                    return false;
                }
            }
            return true;
        }
        // Leaves the views it has asked filtered on this code, the IDE view included, so anything
        // needed from ide() must be read before.
        bool taken(const QString& code)
        {
            for (RecordView& v : m_views) {
                v.Filter(Tables::Code, code);
                if (v.holdsRow())
                    return true;
            }
            return false;
        }
        // No more distinct codes exist than rows in the five tables, and no table
        // holds more rows than its highest rowid: a bound without counting them.
        qint64 bound() const
        {
            // Highest rowids of 40, 40, 38, 38 and 38 give 194, which may be well above the number
            // of different codes but not below it.
            qint64 n = 0;
            for (const RecordView& v : m_views)
                n += v.highestRowid();
            return n;
        }
        RecordView& ide() { return m_views[0]; }

    private:
        // IDE must stay first, because ide() returns element 0.
        RecordView m_views[5] = { { DbFile::Main, Tables::IDE::name }, { DbFile::Main, Tables::Answer::name },
            { DbFile::ThemeB, Tables::TIDE::name }, { DbFile::ThemeB, Tables::RIDE::name },
            { DbFile::ThemeB, Tables::SUMIDE::name } };
    };
}

std::optional<bool> CodeTaken(const QString& code, QString* error)
{
    SubjectCodes codes;
    // An empty optional means the answer is unknown; a caller must not take it for a free code.
    if (!codes.open(error))
        return std::nullopt;
    return codes.taken(code);
}

QString ProposeNextCode(QString* error)
{
    SubjectCodes codes;
    if (!codes.open(error))
        return {};
    RecordView& ide = codes.ide();
    if (!ide.holdsRow())
        return QStringLiteral("1");
    ide.MoveLast();
    // Read before the search starts, because taken filters this same view and moves it off the
    // last row.
    const QString last = ide.value(Tables::Code);
    return ProposeCode(
        last, [&](const QString& c) { return codes.taken(c); }, codes.bound());
}

bool Commit(RecordView* ide, RecordView* answer, const QString& code, QString* error)
{
    QHash<QString, QString> typed;
    for (const QString& f : ide->fieldNames())
        typed.insert(f, ide->value(f));

    QString why;
    bool ok = false;
    {
        Transaction t(Transaction::Locks::FilesWritten); // IDE and Answer, both in DBAshvel.mdb
        if (!t.isActive()) {
            why = t.error();
        } else {
            answer->AddNew();
            answer->setValue(QStringLiteral("Code"), code);
            if (!ide->CommitRecord())
                why = ide->lastError();
            else if (!answer->CommitRecord())
                why = answer->lastError();
            else
                ok = t.commit(&why);
        }
    } // a transaction that was not committed rolls back here
    if (ok)
        return true;

    if (why.isEmpty())
        why = QString::fromUtf16(u"علت خطا معلوم نيست.");
    if (error)
        *error = why;
    // The views may believe a row was written: read them again and put the typed
    // row back as the pending one.
    answer->Refresh();
    ide->Refresh();
    ide->AddNew();
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        if (!it.value().isEmpty())
            ide->setValue(it.key(), it.value());
    return false;
}

}
