#pragma once
#include <QMessageBox>
#include <QString>
#include <QUrl>
#include <memory>

class QPrinter;
class QWidget;
namespace Reports {
class Report;
}

// Every modal box, input box, file dialog and hand-over to the browser goes
// through this seam, so tests can answer them as a person would.
class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    virtual QMessageBox::StandardButton message(QWidget* owner, const QString& text, const QString& title,
        QMessageBox::Icon icon, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton);
    // The self-closing notice titled "پيام".
    virtual void autoCloseMessage(QWidget* owner, const QString& text, int delayMs);
    // "" for Cancel as for an empty answer.
    virtual QString inputText(QWidget* owner, const QString& prompt, const QString& title, const QString& defaultText);
    virtual QString openFileName(QWidget* owner, const QString& title, const QString& folder, const QString& filter);
    virtual QString saveFileName(QWidget* owner, const QString& title, const QString& suggested, const QString& filter);
    virtual bool openUrl(const QUrl& url);
    // The modeless print preview of the report (ui/common/PrintPreview), shown and
    // left open. It belongs to no window: it stays open when the owner closes.
    virtual void printPreview(QWidget* owner, const QString& title, std::shared_ptr<const Reports::Report> report);
    // The printer dialog (QPrintDialog) on the printer, for a document of pageCount
    // pages; true when the user chose to print.
    virtual bool choosePrinter(QWidget* owner, QPrinter* printer, int pageCount);
    // The page set-up dialog (QPageSetupDialog) on the printer; true when accepted.
    virtual bool setUpPage(QWidget* owner, QPrinter* printer);
};

namespace Dialogs {
DialogSeam* seam();
// Tests install their own; nullptr restores the real one. The caller keeps ownership.
void setSeam(DialogSeam* seam);

QMessageBox::StandardButton message(QWidget* owner, const QString& text, const QString& title,
    QMessageBox::Icon icon = QMessageBox::NoIcon, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
bool askYesNo(QWidget* owner, const QString& text, const QString& title);
QString inputText(QWidget* owner, const QString& prompt, const QString& title, const QString& defaultText = {});
QString openFileName(QWidget* owner, const QString& title, const QString& folder, const QString& filter);
QString saveFileName(QWidget* owner, const QString& title, const QString& suggested, const QString& filter);
// The save dialog opened in a folder with a default name; "" when cancelled.
QString saveFileIn(
    QWidget* owner, const QString& title, const QString& folder, const QString& defaultName, const QString& filter);
bool openUrl(const QUrl& url);
void printPreview(QWidget* owner, const QString& title, std::shared_ptr<const Reports::Report> report);
bool choosePrinter(QWidget* owner, QPrinter* printer, int pageCount);
bool setUpPage(QWidget* owner, QPrinter* printer);
}

// The self-closing notice: a box titled "پيام" with OK and no icon that closes
// itself after the delay. Its timer belongs to its own box, so it can never close
// another window.
void AutoCloseMessage(QWidget* owner, const QString& text, int delayMs = 1000);
