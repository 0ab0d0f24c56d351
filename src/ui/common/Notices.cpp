/*
 * Composes the program's Persian messages and sends them to the user through Dialogs. Failures
 * about views, files and answers build a sentence, then pass it with the technical detail to
 * failure(), which formats the detail and shows a critical box. The functions that return a
 * QString only supply wording: the caller decides when and how to show it. File names, table names
 * and paths are wrapped for left-to-right reading before they enter a right-to-left sentence.
 */
#include "ui/common/Notices.h"

#include "services/ScoringRun.h"

#include "core/BidiText.h"
#include "data/Database.h"
#include "data/RecordView.h"
#include "ui/common/Dialogs.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace Notices {
QString title() { return u"پيام"_s; }

QString shownDetail(const QString& detail)
{
    // The pair \r\n comes first in the pattern so that it counts as one break; matched singly,
    // "a\r\nb" would gain an empty line between a and b.
    QStringList lines = detail.split(QRegularExpression(u"\r\n|\r|\n"_s));
    for (QString& line : lines) {
        // Blank lines stay bare, without isolate characters around nothing.
        if (!line.trimmed().isEmpty())
            line = BidiText::isolate(line);
    }
    return lines.join(u'\n');
}

void failure(QWidget* owner, const QString& what, const QString& detail)
{
    // Without a detail the sentence stands alone, with no trailing blank lines.
    Dialogs::message(
        owner, detail.isEmpty() ? what : what + u"\n\n"_s + shownDetail(detail), title(), QMessageBox::Critical);
}

void warning(QWidget* owner, const QString& text) { Dialogs::message(owner, text, title(), QMessageBox::Warning); }

bool confirm(QWidget* owner, const QString& question) { return Dialogs::askYesNo(owner, question, title()); }

QString notInThisVersionText() { return u"اين پنجره در اين نسخه از برنامه نيست."_s; }

void notInThisVersion(QWidget* owner) { AutoCloseMessage(owner, notInThisVersionText()); }

bool openViews(QWidget* owner, std::initializer_list<RecordView*> views)
{
    for (RecordView* v : views) {
        // Stops at the first failure: later views are not refreshed, and earlier ones stay as
        // their Refresh left them. The message announces that the window closes, but the closing
        // is up to the caller, on false.
        if (v->Refresh())
            continue;
        // Both names go into one arg() call, which fills the places in a single pass, so a "%2"
        // inside the first name would not be replaced.
        failure(owner,
            u"فايل بانک اطلاعاتي «%1» (جدول %2) باز نشد؛ پنجره بسته مي‌شود."_s
                .arg(BidiText::ltr(DbFileName(v->file())), BidiText::ltr(v->table())),
            v->lastError());
        return false;
    }
    return true;
}

void readFailed(QWidget* owner, RecordView* view)
{
    failure(owner,
        u"فايل بانک اطلاعاتي «%1» (جدول %2) خوانده نشد."_s.arg(
            BidiText::ltr(DbFileName(view->file())), BidiText::ltr(view->table())),
        view->lastError());
}

// Shared by the failure notice and the closing question, so both name the file in the same words.
static QString answersNotSavedText(DbFile file)
{
    return u"پاسخ‌ها در فايل «%1» ذخيره نشد."_s.arg(BidiText::ltr(DbFileName(file)));
}

void answersNotSaved(QWidget* owner, DbFile file, const QString& detail)
{
    failure(owner, answersNotSavedText(file), detail);
}

void answersNotSaved(QWidget* owner, RecordView* view) { answersNotSaved(owner, view->file(), view->lastError()); }

// The question comes after the error detail so that it is read last. Because confirm() defaults to
// No, a hasty Enter keeps the window and its answers.
bool closeWithoutSaving(QWidget* owner, RecordView* view)
{
    return confirm(owner,
        answersNotSavedText(view->file()) + u"\n\n"_s + shownDetail(view->lastError()) + u"\n\n"_s
            + u"پنجره بدون ذخيره بسته شود؟"_s);
}

QString answerRowMissing(const QString& code)
{
    return u"رديف پاسخ‌هاي آزمودني «%1» در بانک اطلاعاتي پيدا نشد؛ چيزي ذخيره نشد."_s
        .arg(code);
}
// Yes here means save first, the reverse of closeWithoutSaving, where Yes drops the answers.
QString importNotSavedQuestion()
{
    return u"پاسخ‌هاي خوانده‌شده از فايل اکسل هنوز ذخيره نشده‌اند. پيش از بستن ذخيره شوند؟"_s;
}
QString registrationNotSaved() { return u"ثبت آزمودني انجام نشد و هيچ اطلاعاتي ذخيره نشد. دوباره تلاش کنيد."_s; }
QString changesNotSaved() { return u"تغييرات ذخيره نشد."_s; }
QString clinicNotSaved() { return u"مشخصات کلينيک ذخيره نشد."_s; }
QString logoFlagNotSaved() { return u"وضعيت نمايش آرم ذخيره نشد."_s; }
QString logoNotSaved() { return u"آرم در فايل Ashvel.jpg ذخيره نشد."_s; }
QString notAPicture() { return u"فايل انتخاب شده تصوير نيست؛ آرم تغيير نکرد."_s; }
QString skinNumberNotSaved() { return u"شماره تم در فايل skin.txt ذخيره نشد."_s; }
QString itemTextNotSaved() { return u"متن سوال ذخيره نشد."_s; }
QString noItemWithThisNumber() { return u"سوالي با اين شماره وجود ندارد؛ چيزي ذخيره نشد"_s; }
// Promises that the earlier results are unchanged, so it fits only a run whose writes did not take
// effect.
QString resultsNotStored() { return u"نتايج آزمودني ذخيره نشد؛ اطلاعات قبلي او بدون تغيير ماند."_s; }

// Only NoGroup and Unreadable produce a text; an empty result means there is nothing to tell. For
// Unreadable the group should be set, since without it the table name in the message is blank.
QString normValuesEmpty(NormStatus status, const std::optional<NormTable>& group)
{
    switch (status) {
    case NormStatus::NoGroup:
        return u"جنس يا سن آزمودني معتبر نيست؛ نمرات هنجاري محاسبه نشد و خالي ذخيره شد."_s;
    case NormStatus::Unreadable:
        return u"جدول هنجار «%1» در فايل «%2» خوانده نشد؛ نمرات هنجاري خالي ذخيره شد."_s.arg(
            BidiText::ltr(group ? NormTableName(*group) : QString()), BidiText::ltr(DbFileName(DbFile::ThemeB)));
    case NormStatus::Skipped:
    case NormStatus::LookedUp:
        break;
    }
    return {};
}
QString resultsMissing(const QString& code)
{
    return u"نتايج ذخيره شده آزمودني «%1» پيدا نشد؛ نمودار آن خالي مي ماند."_s.arg(code);
}
QString resultsNotRead(const QString& code) { return u"نتايج آزمودني «%1» خوانده نشد."_s.arg(code); }
QString interpretationNotSaved() { return u"تفسير ذخيره نشد."_s; }
QString captureFailed() { return u"تصوير پنجره گرفته نشد؛ چيزي چاپ يا ذخيره نشد."_s; }
// This and the later subject texts spell the file name out instead of asking DbFileName, so
// renaming the file means editing each of them.
QString subjectFileNotOpened()
{
    return u"فهرست آزمودني‌ها از فايل «DBAshvel.mdb» خوانده نشد؛ پنجره باز نمي‌شود."_s;
}
QString subjectsNotRead()
{
    return u"فهرست آزمودني‌ها از فايل «DBAshvel.mdb» خوانده نشد."_s;
}
QString subjectSearchFailed() { return u"جستجو در فايل «DBAshvel.mdb» انجام نشد."_s; }
// This text and the next both state that nothing was removed: use them only before a delete begins
// or when all of it was undone.
QString deleteCheckFailed() { return u"فايل «DBAshvel.mdb» خوانده نشد؛ چيزي حذف نشد."_s; }
QString subjectNotDeleted() { return u"آزمودني حذف نشد و هيچ يک از اطلاعات او پاک نشد."_s; }
QString subjectListNotMade()
{
    return u"فهرست آزمودني‌ها از فايل «DBAshvel.mdb» خوانده نشد؛ گزارش آماده نشد."_s;
}
QString clinicNotReadForPrint() { return u"مشخصات کلينيک از فايل «Theme.skn» خوانده نشد؛ گزارش آماده نشد."_s; }
// The print preview.
QString printFailed() { return u"چاپ انجام نشد."_s; }
QString pdfNotSaved(const QString& path) { return u"فايل PDF در «%1» ذخيره نشد."_s.arg(BidiText::ltr(path)); }
QString previewPagesNotRead()
{
    return u"داده‌هاي گزارش خوانده نشد؛ صفحه‌هاي پيش‌نمايش خالي مانده‌اند."_s;
}
}
