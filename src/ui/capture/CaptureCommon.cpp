/*
 * Gives the capture windows their bold font, their labels and the message boxes for database
 * trouble. The boxes take the file, the table and the error text from the RecordView that failed.
 * FailureText words a failed save once, for both the plain notice and the question whether to
 * close anyway.
 */
#include "ui/capture/CaptureCommon.h"

#include "data/Database.h"
#include "ui/common/Dialogs.h"
#include "data/RecordView.h"

#include <QLabel>

namespace Capture {

QFont Nazanin(qreal points)
{
    QFont f(QStringLiteral("B Nazanin"));
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

bool OpenViews(QWidget* owner, std::initializer_list<RecordView*> views)
{
    // Stops at the first view that fails; views refreshed before it are left as they are.
    for (RecordView* v : views) {
        if (v->Refresh())
            continue;
        Dialogs::message(owner,
            QString::fromUtf16(u"فایل بانک اطلاعاتی «%1» (جدول %2) باز نشد؛ پنجره بسته "
                               u"می‌شود.\n%3")
                .arg(DbFileName(v->file()), v->table(), v->lastError()),
            QStringLiteral("Ashvel"), QMessageBox::Critical);
        return false;
    }
    return true;
}

void ShowReadFailure(QWidget* owner, RecordView* view)
{
    Dialogs::message(owner,
        QString::fromUtf16(u"فایل بانک اطلاعاتی «%1» (جدول %2) خوانده نشد.\n%3")
            .arg(DbFileName(view->file()), view->table(), view->lastError()),
        QStringLiteral("Ashvel"), QMessageBox::Critical);
}

static QString FailureText(DbFile file, const QString& detail)
{
    // Both values go in with one arg() call, so a percent sign and digit inside the error text are
    // not taken for a placeholder.
    return QString::fromUtf16(u"پاسخ‌ها در فایل «%1» ذخیره نشد.\n%2")
        .arg(DbFileName(file), detail);
}

static QString FailureText(RecordView* view) { return FailureText(view->file(), view->lastError()); }

void ShowCommitFailure(QWidget* owner, DbFile file, const QString& detail)
{
    Dialogs::message(owner, FailureText(file, detail), QStringLiteral("Ashvel"), QMessageBox::Critical);
}

void ShowCommitFailure(QWidget* owner, RecordView* view)
{
    Dialogs::message(owner, FailureText(view), QStringLiteral("Ashvel"), QMessageBox::Critical);
}

bool ConfirmCloseUnsaved(QWidget* owner, RecordView* view)
{
    // True means Yes, so a caller can use the result directly as leave to close.
    return Dialogs::askYesNo(
        owner, FailureText(view) + QString::fromUtf16(u"\nپنجره بدون ذخیره بسته شود؟"), QStringLiteral("Ashvel"));
}

QLabel* BuddyLabel(QWidget* parent, const QString& name, const QString& text, QWidget* box)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setBuddy(box);
    return l;
}
}
