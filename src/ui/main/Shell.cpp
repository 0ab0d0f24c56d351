#include "ui/main/Shell.h"
#include "ui/main/Frm1.h"
#include "core/Settings.h"
#include "platform/SystemServices.h"
#include "core/ProgramFolder.h"
#include "core/Version.h"
#include "data/Database.h"
#include "ui/common/Dialogs.h"

#include <QApplication>
#include <QDir>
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

QString ReadOnlyMessage(bool folderReadOnly, const QStringList& files)
{
    const QString after = QString::fromUtf16(
        u"هيچ تغييري ذخيره نمي‌شود و اطلاعات فقط براي ديدن باز است.");
    if (folderReadOnly)
        return QString::fromUtf16(u"در پوشه برنامه «%1» نمي‌توان نوشت: ")
                   .arg(QDir::toNativeSeparators(ProgramFolder::path()))
            + after;
    if (files.isEmpty())
        return {};
    QStringList quoted;
    for (const QString& f : files)
        quoted << u'«' + f + u'»';
    const QString which = files.size() == 1
        ? QString::fromUtf16(u"فايل %1 فقط خواندني است: ")
        : QString::fromUtf16(u"فايل‌هاي %1 فقط خواندني هستند: ");
    return which.arg(quoted.join(QString::fromUtf16(u"، "))) + after;
}

Frm1* start()
{
    Frm1* w = showMain();
    if (!w)
        return nullptr;
    // Once, at start: found now rather than at the first save.
    const Database::WriteCheck check = Database::checkWritable();
    if (!check.allWritable())
        Dialogs::message(w, ReadOnlyMessage(check.folderReadOnly, check.readOnlyFiles),
            QString::fromLatin1(Program::Title), QMessageBox::Warning);
    return w;
}

UpdateSource defaultUpdateSource()
{
    return { QUrl(QString::fromLatin1(Settings::UpdateHost)), [] { return IsInternetConnected(); } };
}

void setUpdateSource(const UpdateSource& source) { g_source = source; }

UpdateSource updateSource() { return g_source ? *g_source : defaultUpdateSource(); }
}
