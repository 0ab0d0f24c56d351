// Forced into a start-up child of the start-up benchmark (-include): when the first
// window has painted and its backing store has been flushed, the child writes the
// monotonic clock to stdout and leaves. Nothing of the program changes.
#pragma once
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace FirstPaintProbe {
class Probe : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window()->isVisible()) {
            m_seen = true;
            // Runs once the paint in progress and its flush are done.
            QTimer::singleShot(0, [] {
                timespec t {};
                clock_gettime(CLOCK_MONOTONIC, &t);
                std::printf("%lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
                std::fflush(stdout);
                QCoreApplication::exit(0);
                // The program may not leave on exit() (it chains its windows): the figure is out.
                QTimer::singleShot(2000, [] { _exit(0); });
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

}
static void installFirstPaintProbe()
{
    QCoreApplication::instance()->installEventFilter(new FirstPaintProbe::Probe(QCoreApplication::instance()));
}
Q_COREAPP_STARTUP_FUNCTION(installFirstPaintProbe)
