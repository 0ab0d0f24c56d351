#include "ui/common/Dialogs.h"
#include "core/BidiText.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPainter>
#include <QPrinter>
#include <QProxyStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

#include "platform/Desktop.h"
#include "ui/common/PrintPreview.h"
#include "ui/common/WindowPlacement.h"

using namespace Qt::StringLiterals;

namespace {
DialogSeam g_default;
// Null means g_default is in use; the pointer is borrowed and not deleted here.
DialogSeam* g_seam = nullptr;
// The same word is returned by Notices::title(); change both together so that all notices keep one
// title.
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
Qt::LayoutDirection DirectionOf(const QString& text, Qt::LayoutDirection empty)
{
    if (text.isEmpty())
        return empty;
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

// In a right-to-left list, a name or date that starts with a Latin letter or a digit
// is set apart as left-to-right text: "a (1).txt" keeps its order instead of reading
// "a (1)" with its brackets turned. Only what is drawn changes, never the name.
class IsolatingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->direction == Qt::RightToLeft && !option->text.isEmpty() && !option->text.isRightToLeft())
            option->text = BidiText::ltr(option->text);
    }
};

// Qt draws a control's text in the program's direction (right to left), whatever the
// control's own: in a left-to-right dialog "Name" stands at the right of its column, and
// a path reads "a/b/c/" in any dialog. This style, given to every control of one of
// Qt's dialogs, draws each in its control's direction; a list box's text in the
// direction of its first letter, a path (the folder box) always left to right.
class DialogTextStyle : public QProxyStyle {
public:
    explicit DialogTextStyle(QObject* owner) { setParent(owner); }

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        painter->save();
        painter->setLayoutDirection(option->direction);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        painter->restore();
    }

    void drawControl(
        ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        painter->save();
        painter->setLayoutDirection(option->direction);
        const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (box && element == CE_ComboBoxLabel) {
            const bool path = widget && widget->objectName() == u"lookInCombo"_s;
            const Qt::LayoutDirection text = path ? Qt::LeftToRight : DirectionOf(box->currentText, box->direction);
            QStyleOptionComboBox label = *box;
            // Set apart, left-to-right text also keeps its order where Qt lays the
            // label out right to left.
            if (text == Qt::LeftToRight && box->direction == Qt::RightToLeft)
                label.currentText = BidiText::ltr(box->currentText);
            painter->setLayoutDirection(text);
            QProxyStyle::drawControl(element, &label, painter, widget);
        } else {
            QProxyStyle::drawControl(element, option, painter, widget);
        }
        painter->restore();
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget) const override
    {
        painter->save();
        painter->setLayoutDirection(option->direction);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        painter->restore();
    }
};

// One of Qt's dialogs, laid out in the direction of the language it speaks.
void SetDirection(QDialog& dialog)
{
    const Qt::LayoutDirection direction = Desktop::qtTextsDirection();
    dialog.setLayoutDirection(direction);
    auto* style = new DialogTextStyle(&dialog);
    dialog.setStyle(style);
    for (QWidget* w : dialog.findChildren<QWidget*>())
        w->setStyle(style);
    // The arrows for back and forward point the way the dialog reads.
    if (auto* back = dialog.findChild<QToolButton*>(u"backButton"_s))
        back->setIcon(style->standardIcon(
            direction == Qt::RightToLeft ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft, nullptr, back));
    if (auto* forward = dialog.findChild<QToolButton*>(u"forwardButton"_s))
        forward->setIcon(style->standardIcon(
            direction == Qt::RightToLeft ? QStyle::SP_ArrowLeft : QStyle::SP_ArrowRight, nullptr, forward));
}

// Qt's file dialog: file names typed or proposed read in the direction of their first
// letter (a Latin name left to right, a Persian one right to left), and in a
// right-to-left list a name or date that starts with a Latin letter or a digit reads
// left to right.
void KeepTextInItsOrder(QFileDialog& dialog)
{
    if (auto* name = dialog.findChild<QLineEdit*>(u"fileNameEdit"_s)) {
        const Qt::LayoutDirection empty = dialog.layoutDirection();
        const auto follow = [name, empty](const QString& text) { name->setLayoutDirection(DirectionOf(text, empty)); };
        follow(name->text());
        QObject::connect(name, &QLineEdit::textChanged, name, follow);
    }
    for (const char* name : { "listView", "treeView" }) {
        auto* view = dialog.findChild<QAbstractItemView*>(QLatin1String(name));
        // Only in place of Qt's plain delegate, which draws as this one does.
        if (view && view->itemDelegate()
            && view->itemDelegate()->metaObject() == &QStyledItemDelegate::staticMetaObject)
            view->setItemDelegate(new IsolatingDelegate(view));
    }
}

// Qt's file dialog, in the direction of the language it speaks, with a size column wide
// enough for its text (elided, "80.00 KiB" read "KiB...80").
QString RunFileDialog(QWidget* owner, const QString& title, const QString& path, const QString& filter, bool save)
{
    QFileDialog dialog(owner, title, path, filter);
    SetDirection(dialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (auto* details = dialog.findChild<QTreeView*>(u"treeView"_s))
        details->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    KeepTextInItsOrder(dialog);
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
    SetDirection(dialog);
    dialog.setMinMax(1, std::max(1, pageCount));
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    WindowPlacement::keepOnScreen(&dialog);
    return dialog.exec() == QDialog::Accepted;
}

bool DialogSeam::setUpPage(QWidget* owner, QPrinter* printer)
{
    QPageSetupDialog dialog(printer, owner);
    SetDirection(dialog);
    WindowPlacement::keepOnScreen(&dialog);
    return dialog.exec() == QDialog::Accepted;
}

namespace Dialogs {
DialogSeam* seam() { return g_seam ? g_seam : &g_default; }

// The installed object must outlive its use: reset to nullptr before destroying it.
void setSeam(DialogSeam* s) { g_seam = s; }

QMessageBox::StandardButton message(QWidget* owner, const QString& text, const QString& title, QMessageBox::Icon icon,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return seam()->message(owner, text, title, icon, buttons, defaultButton);
}

// No is the default button, and only an explicit Yes gives true, so dismissing the box counts as
// No.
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
    // Folder "/data" and name "a.pdf" suggest "/data/a.pdf". Without a folder the bare name is
    // passed on, and an absolute defaultName is kept as it is, ignoring the folder.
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

// Blocks the caller until the box closes, by the user or after delayMs, so code after the call
// runs only then.
void AutoCloseMessage(QWidget* owner, const QString& text, int delayMs)
{
    Dialogs::seam()->autoCloseMessage(owner, text, delayMs);
}
