#include "ui/main/Shell.h"
#include "ui/main/Frm1.h"
#include "core/Settings.h"
#include "platform/SystemServices.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace {
QPointer<Frm1> g_main;
std::optional<Shell::UpdateSource> g_source;
}

namespace Shell {
Frm1* mainWindow() { return g_main.data(); }

Frm1* ensureMainLoaded()
{
    if (g_main)
        return g_main;
    auto* w = new Frm1(updateSource());
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (!w->load()) {
        delete w;
        // The load said why; the program does not go on with a half-open window.
        QTimer::singleShot(0, qApp, [] { QApplication::exit(1); });
        return nullptr;
    }
    g_main = w;
    return w;
}

Frm1* showMain()
{
    Frm1* w = ensureMainLoaded();
    if (w) {
        w->show();
        w->raise();
        w->activateWindow();
    }
    return w;
}

UpdateSource defaultUpdateSource()
{
    return { QUrl(QString::fromLatin1(Settings::UpdateHost)), [] { return IsInternetConnected(); } };
}

void setUpdateSource(const UpdateSource& source) { g_source = source; }

UpdateSource updateSource() { return g_source ? *g_source : defaultUpdateSource(); }
}
