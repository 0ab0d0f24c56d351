#pragma once
#include <QString>
#include <initializer_list>
#include <optional>

#include "core/NormLadders.h"
enum class NormStatus; // services/ScoringRun.h

class QWidget;
class RecordView;
enum class DbFile;

// The program's own messages, composed and shown in one place. The texts the
// windows quote from the program's design (notices such as "ذخيره شد", the titles
// "Error A1", "توجه") stay where they are used; everything the program adds goes
// through here, titled Notices::title() and spelled with the Arabic yeh (ي).
namespace Notices {
// The title of every box of the program's own, as of the self-closing notices.
QString title(); // "پيام"

// What failed, then (after a blank line) why; the user closes it.
void failure(QWidget* owner, const QString& what, const QString& detail = QString());
// A system or database detail as it follows the Persian reason: each line set apart
// with isolates, so an English line or a path reads as written.
QString shownDetail(const QString& detail);
// Something the user should know before going on; the user closes it.
void warning(QWidget* owner, const QString& text);
// A Yes/No question, No the default; true for Yes.
bool confirm(QWidget* owner, const QString& question);
// The self-closing notice for a button whose window this version does not have.
void notInThisVersion(QWidget* owner);

// Opens the views in order; on the first that cannot be read tells the user which
// file and table and returns false, so the window is not shown half open.
bool openViews(QWidget* owner, std::initializer_list<RecordView*> views);
// A view that could not be read again.
void readFailed(QWidget* owner, RecordView* view);
// Answers that did not reach the file.
void answersNotSaved(QWidget* owner, RecordView* view);
void answersNotSaved(QWidget* owner, DbFile file, const QString& detail);
// Asked when closing after a failed commit: true closes without the unsaved answers.
bool closeWithoutSaving(QWidget* owner, RecordView* view);

// The texts of the failures above and of the windows' own failures.
QString notInThisVersionText();
QString answerRowMissing(const QString& code);
QString importNotSavedQuestion();
QString registrationNotSaved();
QString changesNotSaved();
QString clinicNotSaved();
QString logoFlagNotSaved();
QString logoNotSaved();
QString notAPicture();
QString skinNumberNotSaved();
QString itemTextNotSaved();
QString noItemWithThisNumber();
// The profile windows.
QString resultsMissing(const QString& code);
QString resultsNotRead(const QString& code);
QString interpretationNotSaved();
QString captureFailed();
// The subject file and the subject list.
QString subjectFileNotOpened();
QString subjectsNotRead();
QString subjectSearchFailed();
QString deleteCheckFailed();
QString subjectNotDeleted();
QString subjectListNotMade();
QString clinicNotReadForPrint();
// The scoring run stored nothing; the subject's earlier results stand.
QString resultsNotStored();
// Why a scoring run stored empty norm values: no norm group (unknown sex or an
// unreadable age), or the group's table could not be read. "" when they were looked up.
QString normValuesEmpty(NormStatus status, const std::optional<NormTable>& group);
// The print preview: a print that failed, a PDF not written, pages whose rows were not read.
QString printFailed();
QString pdfNotSaved(const QString& path);
QString previewPagesNotRead();
}
