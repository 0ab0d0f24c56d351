#include "Launchers.h"
#include "Frm1.h"

#include <QApplication>

namespace Launchers {
void openTest(Frm1*) {}
void openScoring(Frm1*) {}
void openSubjectFile(Frm1*) {}
void openIntroduction(Frm1*) {}
void openAbout(Frm1*) {}
void openAnswerSheet(Frm1*) {}
void openExcel(Frm1*) {}
void openUpdate(Frm1*) {}
void openExitConfirmation()
{
    // Until the confirmation window exists, leaving the main window ends the program.
    QApplication::quit();
}
}
