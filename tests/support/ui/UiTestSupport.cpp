#include "core/IdentityLine.h"
#include "data/SubjectStore.h"
#include "ui/profiles/ProfileWindow.h"
#include "support/ui/UiTestSupport.h"

#include <QFileInfo>
#include <QPrinter>

#include "reports/engine/ReportPrinter.h"
#include "ui/common/WindowPlacement.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QWidget>
#include <QWindow>

ScriptedDialogs::ScriptedDialogs() { Dialogs::setSeam(this); }

// Null is set rather than the seam before it, so these objects must not be nested.
ScriptedDialogs::~ScriptedDialogs() { Dialogs::setSeam(nullptr); }

// An empty kind matches every entry.
QStringList ScriptedDialogs::texts(const QString& kind) const
{
    QStringList out;
    for (const Shown& s : shown)
        if (kind.isEmpty() || s.kind == kind)
            out << s.text;
    return out;
}

QString ScriptedDialogs::lastText(const QString& kind) const
{
    const QStringList t = texts(kind);
    return t.isEmpty() ? QString() : t.last();
}

QMessageBox::StandardButton ScriptedDialogs::message(QWidget*, const QString& text, const QString& title,
    QMessageBox::Icon, QMessageBox::StandardButtons b, QMessageBox::StandardButton)
{
    // The box is recorded before whileOpen runs, so the hook finds it in shown. The answer is
    // picked afterwards, so the hook can still queue it.
    const Shown s { QStringLiteral("message"), title, text };
    shown << s;
    if (whileOpen)
        whileOpen(s);
    // A queued answer is returned as it is, without checking that the box offered that button.
    if (!buttons.isEmpty())
        return buttons.dequeue();
    // With nothing queued the lowest offered bit wins and the caller's default button is ignored:
    // Yes (0x4000) and No (0x10000) give Yes.
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
        if (b & bit)
            return QMessageBox::StandardButton(bit);
    return QMessageBox::Ok;
}

// The delay is ignored: the notice counts as closed once the hook returns.
void ScriptedDialogs::autoCloseMessage(QWidget*, const QString& text, int)
{
    const Shown s { QStringLiteral("notice"), QString::fromUtf16(u"پيام"), text };
    shown << s;
    if (whileOpen)
        whileOpen(s);
}

QString ScriptedDialogs::inputText(QWidget*, const QString& prompt, const QString& title, const QString&)
{
    shown << Shown { QStringLiteral("input"), title, prompt };
    return inputs.isEmpty() ? QString() : inputs.dequeue();
}

QString ScriptedDialogs::openFileName(QWidget*, const QString& title, const QString&, const QString&)
{
    shown << Shown { QStringLiteral("open"), title, QString() };
    // Open and save dialogs share one queue, so file names must be queued in the order in which
    // the dialogs will appear.
    return files.isEmpty() ? QString() : files.dequeue();
}

QString ScriptedDialogs::saveFileName(QWidget*, const QString& title, const QString& suggested, const QString&)
{
    shown << Shown { QStringLiteral("save"), title, suggested };
    return files.isEmpty() ? QString() : files.dequeue();
}

bool ScriptedDialogs::openUrl(const QUrl& url)
{
    shown << Shown { QStringLiteral("url"), QString(), url.toString() };
    // True tells the caller that the address was opened, though it is only recorded.
    return true;
}

void ScriptedDialogs::printPreview(QWidget* owner, const QString& title, std::shared_ptr<const Reports::Report> report)
{
    shown << Shown { QStringLiteral("preview"), title, QString() };
    // The lambda holds its own shared pointer, so the report outlives the window that asked for
    // the preview and can be rendered later.
    previews << [report](QPrinter* printer) {
        Reports::setUpPrinter(*printer, *report);
        Reports::render(*report, printer);
    };
    previewReports << report;
    if (showPreviews)
        DialogSeam::printPreview(owner, title, report);
}

bool ScriptedDialogs::choosePrinter(QWidget*, QPrinter* printer, int pageCount)
{
    shown << Shown { QStringLiteral("printer"), QString(), QString::number(pageCount) };
    // Calling an empty std::function throws, so it is tested first; unset means the dialog was
    // cancelled.
    return printerChoice && printerChoice(printer);
}

bool ScriptedDialogs::setUpPage(QWidget*, QPrinter* printer)
{
    shown << Shown { QStringLiteral("page setup"), QString(), QString() };
    return pageChoice && pageChoice(printer);
}

bool ScriptedDialogs::renderPreviewToPdf(int index, const QString& path) const
{
    if (index < 0 || index >= previews.size())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    previews[index](&printer);
    // QFileInfo gives size 0 for a missing file as well, so both no output and empty output return
    // false.
    return QFileInfo(path).size() > 0;
}

void typeText(QWidget* w, const QString& s)
{
    for (QChar c : s) {
        // keyClick turns a char into a key code, which works for ASCII only. A letter such as
        // U+0639 has no such code, so it travels as the event's text with an unknown key.
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QString saveScreenshot(QWidget* widget, const QString& name)
{
    QDir dir(QCoreApplication::applicationDirPath());
    // Saving a picture does not create folders, so this one is made first. The path is returned
    // whether or not the save succeeds.
    dir.mkpath(QStringLiteral("screenshots"));
    const QString path = dir.filePath(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
    widget->grab().save(path);
    return path;
}

namespace {
// Keeps the mouse's press and release from a control and counts them.
class MouseCatcher : public QObject {
public:
    int presses = 0, releases = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            ++presses;
            return true;
        case QEvent::MouseButtonRelease:
            ++releases;
            return true;
        default:
            return false;
        }
    }
};
}

bool bringIntoViewAndClick(QWidget* control, QString* why)
{
    QString dummy;
    QString& reason = why ? *why : dummy;
    QWidget* window = control->window();
    if (!window->windowHandle() || !window->isVisible()) {
        reason = QStringLiteral("its window is not shown");
        return false;
    }
    // Innermost scroll area first, as a person scrolls the list before the window.
    for (QWidget* p = control->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p))
            area->ensureWidgetVisible(control, 0, 0);
    }
    QCoreApplication::processEvents();
    const QPoint middle = control->mapTo(window, control->rect().center());
    if (!window->rect().contains(middle)) {
        reason = QStringLiteral("its middle lies outside its window");
        return false;
    }
    const QRect screen = window->screen() ? window->screen()->availableGeometry() : QRect();
    if (!screen.contains(window->mapToGlobal(middle))) {
        reason = QStringLiteral("its middle lies off the screen");
        return false;
    }
    MouseCatcher catcher;
    control->installEventFilter(&catcher);
    QWindow* handle = window->windowHandle();
    const QPoint at = handle->mapFromGlobal(window->mapToGlobal(middle));
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, at);
    control->removeEventFilter(&catcher);
    if (catcher.presses != 1 || catcher.releases != 1) {
        QWidget* hit = window->childAt(middle);
        QWidget* content = WindowPlacement::content(window);
        if (hit && !hit->isAncestorOf(control) && (content == window || content->isAncestorOf(hit))) {
            // Another control drawn over it, as the window is designed.
            reason = QStringLiteral("covered by %1").arg(hit->objectName());
            return false;
        }
        reason = QStringLiteral("a click there reaches %1")
                     .arg(hit ? hit->objectName() + u' ' + QString::fromLatin1(hit->metaObject()->className())
                              : QStringLiteral("the window"));
        return false;
    }
    return true;
}

QStringList unreachableButtons(QWidget* window, QStringList* covered)
{
    QStringList out;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->window() != window || !b->isVisibleTo(window) || b->size().isEmpty())
            continue;
        // Placed past its parent's edge, out of sight as designed (a button pressed from code).
        bool outOfSight = false;
        for (QWidget* w = b; w != window && w->parentWidget(); w = w->parentWidget()) {
            if (!w->geometry().intersects(w->parentWidget()->rect())) {
                outOfSight = true;
                break;
            }
            if (w->parentWidget() == WindowPlacement::content(window))
                break;
        }
        if (outOfSight)
            continue;
        QString why;
        if (bringIntoViewAndClick(b, &why))
            continue;
        if (why.startsWith(QStringLiteral("covered by"))) {
            if (covered)
                *covered << QStringLiteral("%1 %2").arg(b->objectName(), why);
            continue;
        }
        out << QStringLiteral("%1 \"%2\": %3").arg(b->objectName(), b->text(), why);
    }
    return out;
}

ProfileInput storedProfileInput(const QString& code)
{
    SubjectStore store;
    SubjectRecord r;
    bool found = false;
    QString error;
    store.find(code, &r, &found, &error);
    ProfileInput in;
    in.code = code;
    in.identity = r.identity;
    in.identityLine = IdentityLine(r.identity);
    in.raw = RawTextsOf(r);
    in.sex = r.identity.sex;
    in.age = r.identity.age;
    return in;
}
