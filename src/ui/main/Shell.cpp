#include "ui/main/Shell.h"
#include "ui/main/Frm1.h"
#include "ui/main/Launchers.h"
#include "core/BidiText.h"
#include "core/ProgramFolder.h"
#include "core/Reason.h"
#include "platform/SingleInstance.h"
#include "data/Database.h"
#include "services/Backup.h"
#include "ui/common/Notices.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cerrno>
#include <functional>

Shell::Shell(Setup setup, QObject* parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_launchers(std::make_unique<Launchers>(*this))
{
}

Shell::~Shell()
{
    m_launchers.reset();
    delete m_main.data();
}

Frm1* Shell::mainWindow() const { return m_main.data(); }

Frm1* Shell::ensureMainLoaded()
{
    if (m_main)
        return m_main;
    auto* w = new Frm1(m_setup.update);
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (!w->load()) {
        delete w;
        // The load said why; the program does not go on with a half-open window.
        QTimer::singleShot(0, qApp, [] { QApplication::exit(1); });
        return nullptr;
    }
    m_main = w;
    m_launchers->connectMainWindow(w);
    return w;
}

Frm1* Shell::showMain()
{
    Frm1* w = ensureMainLoaded();
    if (w) {
        w->show();
        w->raise();
        w->activateWindow();
    }
    return w;
}

void Shell::endProgram()
{
    if (m_setup.endProgram)
        m_setup.endProgram();
    else
        QApplication::quit();
}

QString Shell::ReadOnlyMessage(bool folderReadOnly, const QStringList& files)
{
    const QString after = QString::fromUtf16(
        u"هيچ تغييري ذخيره نمي‌شود و اطلاعات فقط براي ديدن باز است.");
    if (folderReadOnly)
        return QString::fromUtf16(u"در پوشه برنامه «%1» نمي‌توان نوشت: ")
                   .arg(BidiText::ltr(QDir::toNativeSeparators(ProgramFolder::path())))
            + after;
    if (files.isEmpty())
        return {};
    QStringList quoted;
    for (const QString& f : files)
        quoted << u'«' + BidiText::ltr(f) + u'»';
    const QString which = files.size() == 1
        ? QString::fromUtf16(u"فايل %1 فقط خواندني است: ")
        : QString::fromUtf16(u"فايل‌هاي %1 فقط خواندني هستند: ");
    return which.arg(quoted.join(QString::fromUtf16(u"، "))) + after;
}

QString Shell::WriteCheckMessage(const Database::WriteCheck& check)
{
    if (check.diskFull)
        return QString::fromUtf16(u"در پوشه برنامه «%1» نمي‌توان نوشت: ")
                   .arg(BidiText::ltr(QDir::toNativeSeparators(ProgramFolder::path())))
            + Reason::systemCause(ENOSPC)
            + QString::fromUtf16(
                u" تا جايي روي ديسک باز نشود، هيچ تغييري ذخيره نمي‌شود.");
    return ReadOnlyMessage(check.folderReadOnly, check.readOnlyFiles);
}

namespace {
// Runs a task once the window has painted (and that paint has been flushed), or after
// a second should it not paint: what the first look at the window need not wait for.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget* window, std::function<void()> task)
        : QObject(window)
        , m_task(std::move(task))
    {
        window->installEventFilter(this);
        QTimer::singleShot(1000, this, &AfterFirstPaint::run);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, &AfterFirstPaint::run);
        return false;
    }

private:
    void run()
    {
        if (!m_task)
            return;
        parent()->removeEventFilter(this);
        const auto task = std::move(m_task);
        m_task = nullptr;
        task();
        deleteLater();
    }
    std::function<void()> m_task;
};
}

Frm1* Shell::start()
{
    // The lock first: a copy started while another runs touches nothing of the first's
    // (its backup's temporaries and note, its journals); its load then says so and ends.
    // A lock that could not be had at all leaves the program running, but with no
    // certainty that it is the only copy: then it finishes nothing of another's.
    QString recovered;
    if (!SingleInstance::anotherIsRunning() && SingleInstance::held())
        recovered = Backup::finishInterruptedWork(ProgramFolder::path());
    Frm1* w = showMain();
    if (!w)
        return nullptr;
    // Once, at start, rather than at the first save; after the first paint, since it
    // writes to (and rolls back) every file.
    new AfterFirstPaint(w, [this, w, recovered] {
        if (!recovered.isEmpty())
            Notices::warning(w, recovered);
        const Database::WriteCheck check = Database::checkWritable();
        if (!check.allWritable())
            Notices::warning(w, WriteCheckMessage(check));
        emit writeChecked();
    });
    return w;
}
