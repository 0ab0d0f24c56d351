// The start routine: the application in Persian, right to left, then the main window.
#include <QApplication>
#include <QFont>

#include "ui/main/Shell.h"
#include "platform/Desktop.h"
#include "platform/Fonts.h"

int main(int argc, char** argv)
{
    StartFontSystem();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ashvel"));
    Desktop::installQtTranslations();
    QApplication::setLayoutDirection(Qt::RightToLeft);
    InstallFontSubstitutions();
    QApplication::setFont(QFont(InstalledFamilies(QStringLiteral("B Nazanin")), 10));
    // The windows close and come back along their chain; the program ends when
    // the chain says so, not when the last window happens to close.
    QApplication::setQuitOnLastWindowClosed(false);
    Shell shell;
    if (!shell.start())
        return 1;
    return app.exec();
}
