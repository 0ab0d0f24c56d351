#include "ui/common/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace WindowPlacement {
namespace {
    void fit(QWidget* window, const QPoint& topLeft)
    {
        QScreen* screen = QGuiApplication::screenAt(topLeft);
        if (!screen)
            screen = window->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        // The frame (title bar, borders) counts once the desktop has drawn it.
        const QSize size = window->frameGeometry().size().expandedTo(window->size());
        window->move(screen ? fitted(topLeft, size, screen->availableGeometry()) : topLeft);
    }

    // A window placed before it is shown has no frame yet: fitted again, once, when the
    // desktop has given it one.
    class FitWhenShown : public QObject {
    public:
        FitWhenShown(QWidget* window, const QPoint& topLeft)
            : QObject(window)
            , m_topLeft(topLeft)
        {
            setObjectName(name());
            window->installEventFilter(this);
        }

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show) {
                QPointer<QWidget> window = static_cast<QWidget*>(watched);
                const QPoint topLeft = m_topLeft;
                QTimer::singleShot(0, window, [window, topLeft] {
                    if (window)
                        fit(window, topLeft);
                });
                deleteLater();
                watched->removeEventFilter(this);
            }
            return false;
        }

        static QString name() { return QStringLiteral("FitWhenShown"); }

    private:
        QPoint m_topLeft;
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

void place(QWidget* window, const QPoint& topLeft)
{
    fit(window, topLeft);
    if (!window->isVisible()) {
        // Placed again before it was shown: the later point is the one that counts.
        for (QObject* earlier : window->findChildren<QObject*>(FitWhenShown::name(), Qt::FindDirectChildrenOnly))
            delete earlier;
        new FitWhenShown(window, topLeft);
    }
}
}
