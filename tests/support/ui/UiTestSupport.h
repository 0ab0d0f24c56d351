#pragma once
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QUrl>
#include <functional>

#include "core/ProfileInput.h"
#include "support/TestSupport.h"
#include "ui/common/Dialogs.h"
#include "ui/main/Shell.h"

class QPrinter;
class QWidget;

// Paints a report page by page onto the printer it is given, as the preview's print does.
using RenderDocument = std::function<void(QPrinter* printer)>;

// Answers the program's boxes as a person would and remembers what they said.
class ScriptedDialogs : public DialogSeam {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    struct Shown {
        QString kind; // "message", "notice", "input", "open", "save", "url", "preview", "printer", "page setup"
        QString title;
        QString text;
    };
    QList<Shown> shown;
    QQueue<QMessageBox::StandardButton> buttons; // answers to message boxes (default: the first button)
    QQueue<QString> inputs; // answers to input boxes (default: "")
    QQueue<QString> files; // answers to file dialogs (default: "")
    QList<RenderDocument> previews; // the print previews opened, in order (kind "preview")
    QList<std::shared_ptr<const Reports::Report>> previewReports; // their reports
    // Also opens the real preview window (ui/common/PrintPreview) for each.
    bool showPreviews = false;
    // The answers of the printer and page set-up dialogs, as a person would set them
    // (default: Cancel).
    std::function<bool(QPrinter*)> printerChoice;
    std::function<bool(QPrinter*)> pageChoice;
    // Runs while a message or notice is "open", as a timer firing then would.
    std::function<void(const Shown&)> whileOpen;

    QStringList texts(const QString& kind = {}) const;
    QString lastText(const QString& kind = {}) const;
    void clear() { shown.clear(); }

    QMessageBox::StandardButton message(QWidget* owner, const QString& text, const QString& title,
        QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton) override;
    void autoCloseMessage(QWidget* owner, const QString& text, int delayMs) override;
    QString inputText(QWidget* owner, const QString& prompt, const QString& title, const QString& defaultText) override;
    QString openFileName(QWidget* owner, const QString& title, const QString& folder, const QString& filter) override;
    QString saveFileName(
        QWidget* owner, const QString& title, const QString& suggested, const QString& filter) override;
    bool openUrl(const QUrl& url) override;
    void printPreview(QWidget* owner, const QString& title, std::shared_ptr<const Reports::Report> report) override;
    bool choosePrinter(QWidget* owner, QPrinter* printer, int pageCount) override;
    bool setUpPage(QWidget* owner, QPrinter* printer) override;
    // Paints preview `index` into a PDF file, as the preview's print button would.
    bool renderPreviewToPdf(int index, const QString& path) const;
};

// Types text as a person would: ASCII as key clicks, other letters (Persian) as key
// events carrying the text.
void typeText(QWidget* widget, const QString& text);

// A window's child by object name, as a person finds a control by its name.
template <class T> T* child(const QObject* parent, const char* name)
{
    T* c = parent->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return c;
}

// The last shown top-level window of a class, as a person sees it come up.
template <typename W> QPointer<W> visibleWindow()
{
    QPointer<W> found;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<W*>(top); w && w->isVisible())
            found = w;
    return found;
}

// A shell whose main windows never look for a newer version.
inline ShellSetup OfflineSetup()
{
    ShellSetup s;
    s.update = { QUrl(), [] { return false; } };
    return s;
}

// Saves a picture of the widget beside the test build for a person to look at.
QString saveScreenshot(QWidget* widget, const QString& name);

// Brings a control into view as a person would, by scrolling every scroll area it lies
// in, then sends a press and a release at its middle to its window as the mouse would.
// True when both reached the control (they are kept from it, so nothing is done) and
// its middle lies on the screen's available area; why says what stood in the way
// ("covered by <name>" when another control of the window lies over it).
bool bringIntoViewAndClick(QWidget* control, QString* why = nullptr);
// The buttons shown in a window (push, tool, radio and check buttons) that cannot be
// brought into view and clicked, each named with what stood in the way. Those the
// design puts out of sight (past their parent's edge) or under another control are
// left out; those under another control are listed in covered.
QStringList unreachableButtons(QWidget* window, QStringList* covered = nullptr);

// What the scoring window hands over for a scored subject: its IDE row as stored.
ProfileInput storedProfileInput(const QString& code);
