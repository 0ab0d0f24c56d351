#include "ui/common/Controls.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "platform/Fonts.h"

using namespace Qt::StringLiterals;

namespace {
// Takes the controls under a frame out of Tab while the frame is shown.
class Cover : public QObject {
public:
    explicit Cover(QWidget* frame)
        : QObject(frame)
        , m_frame(frame)
    {
        frame->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_frame && event->type() == QEvent::Show)
            cover();
        else if (watched == m_frame && event->type() == QEvent::Hide)
            uncover();
        return false;
    }

private:
    void cover()
    {
        if (!m_taken.isEmpty())
            return;
        QWidget* window = m_frame->window();
        const QRect area(m_frame->mapTo(window, QPoint(0, 0)), m_frame->size());
        bool focusCovered = false;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w == m_frame || m_frame->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus))
                continue;
            if (!area.contains(w->mapTo(window, w->rect().center())))
                continue;
            focusCovered = focusCovered || w->hasFocus();
            m_taken.append({ QPointer<QWidget>(w), w->focusPolicy() });
            w->setFocusPolicy(Qt::NoFocus);
        }
        if (!focusCovered)
            return;
        for (QWidget* w = m_frame->nextInFocusChain(); w != m_frame; w = w->nextInFocusChain()) {
            if (m_frame->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->isHidden()) {
                w->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }
    void uncover()
    {
        for (const auto& [w, policy] : m_taken) {
            if (w)
                w->setFocusPolicy(policy);
        }
        m_taken.clear();
    }

    QWidget* m_frame;
    QList<QPair<QPointer<QWidget>, Qt::FocusPolicy>> m_taken;
};

QFont font(const QString& family, qreal points, bool bold)
{
    QFont f;
    f.setFamilies(InstalledFamilies(family));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}
}

namespace Fonts {
QFont nazanin(qreal points) { return font(u"B Nazanin"_s, points, true); }
QFont mitra(qreal points) { return font(u"B Mitra"_s, points, true); }
QFont titr(qreal points) { return font(u"B Titr"_s, points, false); }
QFont arial(qreal points) { return font(u"Arial"_s, points, true); }
QFont sansSerif(qreal points) { return font(u"MS Sans Serif"_s, points, true); }
}

namespace Controls {
QPushButton* button(
    QWidget* parent, const QString& name, const QString& caption, const QFont& font, const QRect& geometry)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFont(font);
    // The default QRect() has zero width and height and is not valid, so no geometry is set.
    if (geometry.isValid())
        b->setGeometry(geometry);
    return b;
}

QPushButton* tightButton(
    QWidget* parent, const QString& name, const QString& caption, const QFont& font, const QRect& geometry)
{
    QPushButton* b = button(parent, name, caption, font, geometry);
    b->setStyleSheet(u"QPushButton { padding: 0px 1px; }"_s);
    // Inside a QDialog push buttons start out auto-default, which would let Enter in a box click
    // one.
    b->setAutoDefault(false);
    return b;
}

QLabel* skinLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font, const QRect& geometry)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setProperty("skinLabel", true);
    l->setFont(font);
    if (geometry.isValid())
        l->setGeometry(geometry);
    return l;
}

QLineEdit* lineEdit(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (geometry.isValid())
        e->setGeometry(geometry);
    return e;
}

QLineEdit* hiddenBox(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // An explicitly hidden child stays hidden when its parent is shown later.
    e->hide();
    return e;
}

QLabel* buddyLabel(QWidget* parent, const QString& name, const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
}

QPlainTextEdit* multiLineBox(QWidget* parent, const QString& name)
{
    auto* e = new QPlainTextEdit(parent);
    e->setObjectName(name);
    e->setTabChangesFocus(true);
    return e;
}

void coverWhileShown(QWidget* frame) { new Cover(frame); }

void setTabOrder(const QList<QWidget*>& controls)
{
    if (controls.size() < 2)
        return;
    QWidget* window = controls.first()->window();
    // QWidget::setTabOrder leaves a pair alone when the second already follows the
    // first across the window's own place in the ring, and the window's first Tab
    // would then start in the middle of the order. A stop at the end of the ring keeps
    // every move from wrapping round; it goes once the order stands.
    QWidget stop(window);
    stop.setFocusPolicy(Qt::TabFocus);
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
    // What came before the first control now follows the rest of the window.
    QList<QWidget*> before;
    for (QWidget* w = window->nextInFocusChain(); w != controls.first() && w != window; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            before << w;
    }
    QWidget* last = stop.previousInFocusChain();
    while (last != window && !(last->focusPolicy() & Qt::TabFocus))
        last = last->previousInFocusChain();
    for (QWidget* w : before) {
        QWidget::setTabOrder(last, w);
        last = w;
    }
}
}
