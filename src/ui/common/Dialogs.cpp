#include "ui/common/Dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QInputDialog>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "ui/common/PrintPreview.h"
#include "ui/common/WindowPlacement.h"

using namespace Qt::StringLiterals;

namespace {
DialogSeam g_default;
DialogSeam* g_seam = nullptr;
const QString kNoticeTitle = QString::fromUtf16(u"پيام");
}

QMessageBox::StandardButton DialogSeam::message(QWidget* owner, const QString& text, const QString& title,
    QMessageBox::Icon icon, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, owner);
    box.setLayoutDirection(Qt::RightToLeft);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    WindowPlacement::keepOnScreen(&box);
    return QMessageBox::StandardButton(box.exec());
}

void DialogSeam::autoCloseMessage(QWidget* owner, const QString& text, int delayMs)
{
    QMessageBox box(QMessageBox::NoIcon, kNoticeTitle, text, QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("AutoCloseMessage"));
    box.setLayoutDirection(Qt::RightToLeft);
    // The timer is a child of this box: it presses this box's OK and nothing else.
    auto* timer = new QTimer(&box);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, &box, [&box] { box.done(QMessageBox::Ok); });
    timer->start(delayMs);
    WindowPlacement::keepOnScreen(&box);
    box.exec();
}

QString DialogSeam::inputText(QWidget* owner, const QString& prompt, const QString& title, const QString& defaultText)
{
    QInputDialog dialog(owner);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(defaultText);
    WindowPlacement::keepOnScreen(&dialog);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

namespace {
// Qt's file dialog, right to left as the program is, with a size column wide enough for
// its text (elided, "80.00 KiB" read "KiB...80").
QString RunFileDialog(QWidget* owner, const QString& title, const QString& path, const QString& filter, bool save)
{
    QFileDialog dialog(owner, title, path, filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (auto* details = dialog.findChild<QTreeView*>(u"treeView"_s))
        details->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    WindowPlacement::keepOnScreen(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}
}

QString DialogSeam::openFileName(QWidget* owner, const QString& title, const QString& folder, const QString& filter)
{
    return RunFileDialog(owner, title, folder, filter, false);
}

QString DialogSeam::saveFileName(QWidget* owner, const QString& title, const QString& suggested, const QString& filter)
{
    return RunFileDialog(owner, title, suggested, filter, true);
}

bool DialogSeam::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

void DialogSeam::printPreview(QWidget* owner, const QString& title, std::shared_ptr<const Reports::Report> report)
{
    auto* preview = new PrintPreview(std::move(report), title);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    WindowPlacement::keepOnScreen(preview);
    preview->showBeside(owner);
}

bool DialogSeam::choosePrinter(QWidget* owner, QPrinter* printer, int pageCount)
{
    QPrintDialog dialog(printer, owner);
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setMinMax(1, std::max(1, pageCount));
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    WindowPlacement::keepOnScreen(&dialog);
    return dialog.exec() == QDialog::Accepted;
}

bool DialogSeam::setUpPage(QWidget* owner, QPrinter* printer)
{
    QPageSetupDialog dialog(printer, owner);
    dialog.setLayoutDirection(Qt::RightToLeft);
    WindowPlacement::keepOnScreen(&dialog);
    return dialog.exec() == QDialog::Accepted;
}

namespace Dialogs {
DialogSeam* seam() { return g_seam ? g_seam : &g_default; }

void setSeam(DialogSeam* s) { g_seam = s; }

QMessageBox::StandardButton message(QWidget* owner, const QString& text, const QString& title, QMessageBox::Icon icon,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return seam()->message(owner, text, title, icon, buttons, defaultButton);
}

bool askYesNo(QWidget* owner, const QString& text, const QString& title)
{
    return seam()->message(
               owner, text, title, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

QString inputText(QWidget* owner, const QString& prompt, const QString& title, const QString& defaultText)
{
    return seam()->inputText(owner, prompt, title, defaultText);
}

QString openFileName(QWidget* owner, const QString& title, const QString& folder, const QString& filter)
{
    return seam()->openFileName(owner, title, folder, filter);
}

QString saveFileName(QWidget* owner, const QString& title, const QString& suggested, const QString& filter)
{
    return seam()->saveFileName(owner, title, suggested, filter);
}

QString saveFileIn(
    QWidget* owner, const QString& title, const QString& folder, const QString& defaultName, const QString& filter)
{
    const QString suggested = folder.isEmpty() ? defaultName : QDir(folder).filePath(defaultName);
    return seam()->saveFileName(owner, title, suggested, filter);
}

bool openUrl(const QUrl& url) { return seam()->openUrl(url); }

void printPreview(QWidget* owner, const QString& title, std::shared_ptr<const Reports::Report> report)
{
    seam()->printPreview(owner, title, std::move(report));
}

bool choosePrinter(QWidget* owner, QPrinter* printer, int pageCount)
{
    return seam()->choosePrinter(owner, printer, pageCount);
}

bool setUpPage(QWidget* owner, QPrinter* printer) { return seam()->setUpPage(owner, printer); }
}

void AutoCloseMessage(QWidget* owner, const QString& text, int delayMs)
{
    Dialogs::seam()->autoCloseMessage(owner, text, delayMs);
}
