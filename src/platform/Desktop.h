#pragma once
#include <QLocale>
#include <QString>

// What the program takes from the desktop it runs on, whatever that desktop is.
namespace Desktop {
// Qt's own texts (file dialogs, standard buttons, the print dialog and preview) in the
// desktop's language, from the translations Qt ships (qtbase_<language>.qm). False
// when Qt has none for that language: its texts then stay English. Call after the
// application is made; a later call takes the place of the earlier one.
bool installQtTranslations(const QLocale& locale = QLocale::system());

// The reading direction of the language Qt's own texts are in now: right to left for
// Persian, left to right for English (no translation) and the other languages Qt's
// dialogs may speak. Qt's own dialogs are laid out in it; the program's windows stay
// right to left whatever it is.
Qt::LayoutDirection qtTextsDirection();

// The folder save dialogs and copies start in: the desktop's documents folder, made
// when it is missing; the home folder when it cannot be made. Never the folder the
// program was started from.
QString documentsFolder();
}
