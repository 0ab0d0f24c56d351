#include "ui/common/NumberKeyFilter.h"
#include "ui/common/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

EntryFilter::EntryFilter(QLineEdit* box, Accepts accepts, Refused refused)
    : QObject(box)
    , m_box(box)
    , m_accepts(accepts)
    , m_refused(refused)
{
}

EntryFilter* EntryFilter::install(QLineEdit* box, Accepts accepts, Refused refused)
{
    auto* f = new EntryFilter(box, accepts, refused);
    box->installEventFilter(f);
    return f;
}

bool EntryFilter::takes(Accepts accepts, const QString& text)
{
    for (QChar c : text)
        if (!accepts(c))
            return false;
    return true;
}

bool EntryFilter::allow(const QString& text)
{
    if (takes(m_accepts, text))
        return true;
    m_refused(m_box);
    return false;
}

bool EntryFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Paste comes to the box as a key, to be checked there, never as a shortcut.
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->matches(QKeySequence::Paste)) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->matches(QKeySequence::Paste)) {
            // Pasted here, so a window's own key handling never sees it as a letter.
            if (!m_box->isReadOnly() && allow(QGuiApplication::clipboard()->text()))
                m_box->paste();
            return true;
        }
        // As the box decides: with Ctrl (and Shift) a key is a shortcut and types nothing.
        const auto mods = ke->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))
            return false;
        const QString text = ke->text();
        // Only a printable character would enter the box; Backspace, Delete, Enter,
        // Tab and Esc carry control characters, arrows and Home none.
        bool printable = false;
        for (QChar c : text)
            printable = printable || c.isPrint();
        if (!printable)
            return false;
        if (takes(m_accepts, text))
            return false;
        m_refused(m_box);
        return true;
    }
    case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(event);
        if (de->mimeData() && de->mimeData()->hasText() && !allow(de->mimeData()->text())) {
            de->ignore();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        // The middle button pastes the selection on X11.
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()
            && !allow(QGuiApplication::clipboard()->text(QClipboard::Selection)))
            return true;
        return false;
    }
    case QEvent::ContextMenu: {
        // The box's own menu, with its paste offered only for text the box would take.
        auto* ce = static_cast<QContextMenuEvent*>(event);
        QMenu* menu = m_box->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste")))
            paste->setEnabled(paste->isEnabled() && takes(m_accepts, QGuiApplication::clipboard()->text()));
        menu->popup(ce->globalPos());
        return true;
    }
    default:
        return false;
    }
}

bool NumberKeyFilter::isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

void NumberKeyFilter::refuse(QWidget* box)
{
    QApplication::beep();
    AutoCloseMessage(box ? box->window() : nullptr, QString::fromUtf16(u"شما بايد عدد وارد كنيد"));
}

void NumberKeyFilter::install(QLineEdit* box) { EntryFilter::install(box, &NumberKeyFilter::isDigit, &refuse); }
