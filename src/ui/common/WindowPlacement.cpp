#include "ui/common/WindowPlacement.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace WindowPlacement {
namespace {
    const char kFitterName[] = "WindowFitter";

    // The window's content inside it. Keys pass through to the window, as they did
    // before it scrolled (its arrows and page keys are the window's); the bars and the
    // wheel scroll.
    class FittedScrollArea : public QScrollArea {
    public:
        explicit FittedScrollArea(QWidget* window)
            : QScrollArea(window)
        {
            setObjectName(QStringLiteral("FittedScrollArea"));
            setFrameShape(QFrame::NoFrame);
            setFocusPolicy(Qt::NoFocus);
            // What the window paints (its colour, skin or picture) shows through.
            setAutoFillBackground(false);
            viewport()->setAutoFillBackground(false);
        }

    protected:
        void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
    };

    // A control that takes the keyboard focus inside a scrolling window is scrolled
    // into view; one clicked with the mouse is already where the mouse is.
    void followFocus()
    {
        static QPointer<QApplication> connected;
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!app || connected == app)
            return;
        connected = app;
        QObject::connect(app, &QApplication::focusChanged, app, [](QWidget*, QWidget* now) {
            if (!now || QGuiApplication::mouseButtons() != Qt::NoButton)
                return;
            for (QWidget* p = now->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
                if (auto* area = dynamic_cast<FittedScrollArea*>(p)) {
                    // The whole control, not only a box's cursor as ensureWidgetVisible would.
                    const QPoint middle = now->mapTo(area->widget(), now->rect().center());
                    area->ensureVisible(middle.x(), middle.y(), now->width() / 2 + 8, now->height() / 2 + 8);
                    return;
                }
            }
        });
    }

    // The desktop's frame around a window: its own once shown, else that of another
    // window of the program (the desktop frames them alike), else none.
    QMargins frameMargins(const QWidget* window)
    {
        if (window->windowFlags() & Qt::FramelessWindowHint)
            return {};
        if (window->isVisible() && window->windowHandle())
            return window->windowHandle()->frameMargins();
        for (const QWidget* other : QApplication::topLevelWidgets()) {
            if (other == window || !other->isVisible() || !other->windowHandle()
                || (other->windowFlags() & Qt::FramelessWindowHint) || other->windowType() == Qt::Popup
                || other->windowType() == Qt::ToolTip)
                continue;
            const QMargins m = other->windowHandle()->frameMargins();
            if (!m.isNull())
                return m;
        }
        return {};
    }

    QSize marginsSize(const QMargins& m) { return QSize(m.left() + m.right(), m.top() + m.bottom()); }

    class Fitter : public QObject {
    public:
        static Fitter* of(QWidget* window)
        {
            return window->findChild<Fitter*>(QLatin1String(kFitterName), Qt::FindDirectChildrenOnly);
        }

        static Fitter* attach(QWidget* window)
        {
            if (Fitter* f = of(window))
                return f;
            return new Fitter(window);
        }

        void placeAt(const QPoint& topLeft)
        {
            m_topLeft = topLeft;
            m_atTopLeftWhenShown = !m_window->isVisible();
            fit(m_topLeft);
        }

        void fitWhereItIs() { fit(m_window->isVisible() ? std::optional<QPoint>(m_window->pos()) : std::nullopt); }

        QWidget* content() const { return m_content; }

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched != m_window)
                return false;
            switch (event->type()) {
            case QEvent::Show:
                // Sized by Qt and about to be mapped: fitted now, and again once the
                // desktop has framed it.
                fit(m_atTopLeftWhenShown ? m_topLeft : std::optional<QPoint>(m_window->pos()));
                scheduleFit(m_atTopLeftWhenShown);
                m_atTopLeftWhenShown = false;
                // Taken to another screen, it is fitted to that one.
                if (QWindow* handle = m_window->windowHandle(); handle && !m_watchingScreen) {
                    m_watchingScreen = true;
                    connect(handle, &QWindow::screenChanged, this, [this] { scheduleFit(false); });
                }
                break;
            case QEvent::Move:
                // A desktop may frame a window a while after showing it (a title bar
                // added above it): fitted again with the frame it has now.
                if (m_window->isVisible() && !m_fitting && frameMargins(m_window) != m_margins)
                    scheduleFit(false);
                break;
            case QEvent::Resize:
                if (m_area)
                    m_area->setGeometry(m_window->rect());
                // A dialog that grows (the print dialog's options) may grow past the screen.
                if (m_window->isVisible() && !m_fitting && m_window->layout())
                    scheduleFit(false);
                break;
            case QEvent::ChildAdded:
                if (m_content && !m_laidOut) {
                    // A control added to the window later joins the designed content.
                    QPointer<QWidget> child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
                    if (child)
                        QTimer::singleShot(0, this, [this, child] { adopt(child); });
                }
                break;
            default:
                break;
            }
            return false;
        }

    private:
        explicit Fitter(QWidget* window)
            : QObject(window)
            , m_window(window)
        {
            setObjectName(QLatin1String(kFitterName));
            window->installEventFilter(this);
            followFocus();
        }

        void scheduleFit(bool atTopLeft)
        {
            if (m_scheduled)
                return;
            m_scheduled = true;
            QTimer::singleShot(0, this, [this, atTopLeft] {
                m_scheduled = false;
                if (!m_window->isVisible())
                    return;
                fit(atTopLeft ? m_topLeft : std::optional<QPoint>(m_window->pos()));
            });
        }

        QScreen* screenFor(const std::optional<QPoint>& at) const
        {
            QScreen* screen = at ? QGuiApplication::screenAt(*at) : nullptr;
            if (!screen && m_window->isVisible())
                screen = m_window->screen();
            if (!screen && m_window->parentWidget())
                screen = m_window->parentWidget()->screen();
            if (!screen)
                screen = m_window->screen();
            return screen ? screen : QGuiApplication::primaryScreen();
        }

        // Sizes the window for the room and moves it to `at` (or as near as the area
        // allows); without `at`, where Qt will put it is left to Qt.
        void fit(const std::optional<QPoint>& at)
        {
            if (m_fitting)
                return;
            m_fitting = true;
            QScreen* screen = screenFor(at);
            const QRect available = screen ? screen->availableGeometry() : QRect();
            m_margins = frameMargins(m_window);
            const QSize frame = marginsSize(m_margins);
            if (available.isValid()) {
                const QSize room = available.size() - frame;
                fitSize(room);
            }
            if (at) {
                // Placed by its own frame: none until shown, when it is placed again.
                const QSize size = m_window->frameGeometry().size().expandedTo(m_window->size());
                m_window->move(available.isValid() ? fitted(*at, size, available) : *at);
            }
            m_fitting = false;
        }

        int scrollBarWidth() const
        {
            return m_window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_window);
        }

        void fitSize(const QSize& room)
        {
            const bool laidOut = m_window->layout() != nullptr;
            // A dialog's layout is asked for its size once Qt has sized it for showing:
            // asked earlier, the dialog would come up at another size.
            if (!m_content && laidOut && !m_window->isVisible())
                return;
            if (!m_content) {
                const QSize need
                    = laidOut ? m_window->minimumSizeHint().expandedTo(m_window->minimumSize()) : m_window->size();
                const bool fits = need.width() <= room.width() && need.height() <= room.height();
                // A message box lays itself out anew as it is shown: it is only kept
                // within the room (its text is the program's, short).
                if (fits || qobject_cast<QMessageBox*>(m_window)) {
                    if (laidOut && (m_window->width() > room.width() || m_window->height() > room.height()))
                        m_window->resize(m_window->size().boundedTo(room).expandedTo(m_window->minimumSize()));
                    return;
                }
                if (laidOut)
                    wrapLayout();
                else
                    wrapDesigned();
            }
            if (m_laidOut) {
                const QSize s = fittedSize(
                    m_content->sizeHint().expandedTo(m_content->minimumSizeHint()), room, scrollBarWidth());
                m_window->resize(s);
            } else {
                const QSize s = fittedSize(m_designed, room, scrollBarWidth());
                if (m_fixed)
                    m_window->setFixedSize(s);
                else
                    m_window->resize(s);
            }
        }

        // A window whose controls stand where its design puts them: they move, as they
        // stand, into a widget of the designed size inside a scroll area.
        void wrapDesigned()
        {
            QPointer<QWidget> focus = m_window->focusWidget();
            m_designed = m_window->size();
            m_fixed = m_window->minimumSize() == m_window->maximumSize();
            m_area = new FittedScrollArea(m_window);
            m_area->setWidgetResizable(false);
            m_content = new QWidget;
            m_content->setObjectName(QStringLiteral("FittedContent"));
            m_content->setFixedSize(m_designed);
            // In stacking order, so what lay above still does (a copy: the list shrinks).
            const QObjectList children = m_window->children();
            for (QObject* o : children) {
                auto* w = qobject_cast<QWidget*>(o);
                if (w && w != m_area && !w->isWindow())
                    moveIn(w);
            }
            m_area->setWidget(m_content);
            m_content->setAutoFillBackground(false);
            m_area->setGeometry(m_window->rect());
            if (m_window->isVisible())
                m_area->show();
            if (focus)
                focus->setFocus();
        }

        // A dialog laid out by Qt (the page set-up, the print and file dialogs): its
        // layout moves into the scroll area.
        void wrapLayout()
        {
            QPointer<QWidget> focus = m_window->focusWidget();
            QLayout* layout = m_window->layout();
            m_laidOut = true;
            m_content = new QWidget;
            m_content->setObjectName(QStringLiteral("FittedContent"));
            // Taken from the window with the controls it lays out.
            m_content->setLayout(layout);
            m_area = new FittedScrollArea(m_window);
            m_area->setWidgetResizable(true);
            m_area->setWidget(m_content);
            m_content->setAutoFillBackground(false);
            auto* outer = new QVBoxLayout(m_window);
            outer->setContentsMargins(0, 0, 0, 0);
            outer->addWidget(m_area);
            if (m_window->isVisible())
                m_area->show();
            if (focus)
                focus->setFocus();
        }

        void moveIn(QWidget* w)
        {
            const QRect geometry = w->geometry();
            const bool shown = w->isVisibleTo(m_window);
            w->setParent(m_content);
            w->setGeometry(geometry);
            w->setVisible(shown);
        }

        void adopt(const QPointer<QWidget>& child)
        {
            if (!child || !m_content || child == m_area || child->parentWidget() != m_window || child->isWindow())
                return;
            moveIn(child);
            child->raise();
        }

        QWidget* m_window;
        std::optional<QPoint> m_topLeft;
        bool m_atTopLeftWhenShown = false;
        bool m_fitting = false;
        bool m_scheduled = false;
        bool m_watchingScreen = false;
        QMargins m_margins;
        QPointer<QScrollArea> m_area;
        QPointer<QWidget> m_content;
        QSize m_designed;
        bool m_fixed = false;
        bool m_laidOut = false;
    };
}

QPoint fitted(const QPoint& topLeft, const QSize& size, const QRect& available)
{
    if (!available.isValid())
        return topLeft;
    QPoint p = topLeft;
    // Past the right or bottom edge first, so that a window wider than the area ends
    // with its left and top edges on screen.
    p.setX(qMin(p.x(), available.x() + available.width() - size.width()));
    p.setY(qMin(p.y(), available.y() + available.height() - size.height()));
    p.setX(qMax(p.x(), available.x()));
    p.setY(qMax(p.y(), available.y()));
    return p;
}

QSize fittedSize(const QSize& designed, const QSize& room, int scrollBar)
{
    int width = designed.width();
    int height = designed.height();
    bool across = width > room.width();
    bool down = height > room.height();
    // A bar on one side takes room from the other, which may then need its own.
    if (down)
        width += scrollBar;
    if (!across && width > room.width())
        across = true;
    if (across)
        height += scrollBar;
    if (!down && height > room.height()) {
        down = true;
        width += scrollBar;
    }
    return QSize(qMin(width, qMax(room.width(), 0)), qMin(height, qMax(room.height(), 0)));
}

void place(QWidget* window, const QPoint& topLeft) { Fitter::attach(window)->placeAt(topLeft); }

void keepOnScreen(QWidget* window) { Fitter::attach(window)->fitWhereItIs(); }

QWidget* content(QWidget* window)
{
    const Fitter* f = window ? Fitter::of(window) : nullptr;
    QWidget* c = f ? f->content() : nullptr;
    return c ? c : window;
}
}
