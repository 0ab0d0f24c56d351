#pragma once
#include <QFont>
#include <QString>
#include <initializer_list>

class QLabel;
class QWidget;
class RecordView;
enum class DbFile;

// What the three answer-capture windows share.
namespace Capture {
QFont Nazanin(qreal points);
// Opens the views in order; on the first failure tells the user which file and
// returns false, so the window is not shown half open.
bool OpenViews(QWidget* owner, std::initializer_list<RecordView*> views);
// A view that could not be read again.
void ShowReadFailure(QWidget* owner, RecordView* view);
// A commit that did not reach the file is never passed over in silence.
void ShowCommitFailure(QWidget* owner, RecordView* view);
void ShowCommitFailure(QWidget* owner, DbFile file, const QString& detail);
// Asked when closing after a failed commit: true closes without the unsaved answers.
bool ConfirmCloseUnsaved(QWidget* owner, RecordView* view);
QLabel* BuddyLabel(QWidget* parent, const QString& name, const QString& text, QWidget* box);
}
