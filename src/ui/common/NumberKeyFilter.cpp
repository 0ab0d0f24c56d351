#include "ui/common/NumberKeyFilter.h"
#include "ui/common/Dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

void NumberKeyFilter::install(QWidget* box)
{
    box->installEventFilter(new NumberKeyFilter(box));
    // A paste shortcut is a key too: it is refused like a letter.
    box->setContextMenuPolicy(Qt::DefaultContextMenu);
}

int NumberKeyFilter::filterKey(QWidget* owner, int key, const QString& text)
{
    if (key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter)
        return key;
    if (text.size() == 1 && text[0] >= u'0' && text[0] <= u'9')
        return key;
    QApplication::beep();
    AutoCloseMessage(owner ? owner->window() : nullptr, QString::fromUtf16(u"شما بايد عدد وارد كنيد"));
    return 0;
}

bool NumberKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Keep Ctrl+V and the like from bypassing the filter as shortcuts.
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
            event->accept();
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    // Navigation keys that type nothing and move focus are left to the box.
    switch (ke->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return false;
    default:
        break;
    }
    const bool control = ke->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const QString text = control ? QString() : ke->text();
    if (filterKey(qobject_cast<QWidget*>(watched), ke->key(), text) == 0)
        return true;
    return false;
}
