#pragma once
#include <QMessageBox>
#include <QString>
#include <QUrl>
#include <functional>

class QPrinter;
class QWidget;

// Paints a document page by page onto the printer it is given.
using RenderDocument = std::function<void(QPrinter* printer)>;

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
    // The modeless print preview: shown and left open; render paints the pages each
    // time the preview or its print button asks.
    virtual void printPreview(QWidget* owner, const QString& title, const RenderDocument& render);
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
void printPreview(QWidget* owner, const QString& title, const RenderDocument& render);
}

// The self-closing notice: a box titled "پيام" with OK and no icon that closes
// itself after the delay. Its timer belongs to its own box, so it can never close
// another window.
void AutoCloseMessage(QWidget* owner, const QString& text, int delayMs = 1000);
