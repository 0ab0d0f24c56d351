#include "platform/Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTranslator>

namespace Desktop {
namespace {
    QPointer<QTranslator> g_installed;
}

bool installQtTranslations(const QLocale& locale)
{
    // The earlier language goes, so that Qt never speaks two at once.
    if (g_installed) {
        QCoreApplication::removeTranslator(g_installed);
        delete g_installed.data();
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    g_installed = translator;
    return QCoreApplication::installTranslator(translator);
}

Qt::LayoutDirection qtTextsDirection()
{
    // Qt's own translations say which way they read, as QGuiApplication asks them.
    const QString direction = QCoreApplication::translate("QGuiApplication", "QT_LAYOUT_DIRECTION");
    return direction == QLatin1String("RTL") ? Qt::RightToLeft : Qt::LeftToRight;
}

QString documentsFolder()
{
    const QString home = QDir::homePath();
    // A relative answer would be taken from the current folder, which is the program
    // folder when the program is started from it.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir::isAbsolutePath(documents) && QDir().mkpath(documents)
        && QFileInfo(documents).isWritable())
        return QDir::cleanPath(documents);
    return home;
}
}
