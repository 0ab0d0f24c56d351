#pragma once
#include <QLocale>
#include <QString>

// What the program takes from the desktop it runs on, whatever that desktop is.
namespace Desktop {
// Qt's own texts (file dialogs, standard buttons, the print dialog and preview) in the
// desktop's language, from the translations Qt ships (qtbase_<language>.qm). False
// when Qt has none for that language: its texts then stay English. Call once, after
// the application is made.
bool installQtTranslations(const QLocale& locale = QLocale::system());

// The folder save dialogs and copies start in: the desktop's documents folder, made
// when it is missing; the home folder when it cannot be made. Never the folder the
// program was started from.
QString documentsFolder();
}
