#include "ui/main/Launchers.h"
#include "ui/main/Frm1.h"
#include "ui/main/About.h"
#include "ui/main/Frmravansanji.h"
#include "core/Twips.h"
#include "ui/main/exitpro.h"
#include "ui/common/AskSubjectCode.h"
#include "ui/capture/FrmFaile.h"
#include "ui/capture/FrmTest.h"
#include "ui/capture/Frmpas2.h"
#include "data/RecordView.h"
#include "ui/scoring/FrmkLID.h"

#include <QApplication>

namespace Launchers {
void openTest(Frm1* main)
{
    if (!main->Adodc3->holdsRow())
        return;
    main->HidePanels();
    // Touching the test window loads it, hidden, when it is not loaded.
    FrmTest* test = FrmTest::ensureLoaded(main);
    if (!test)
        return;
    test->Adodc2->Refresh();
    test->Adodc3->Refresh();
    QString code;
    if (AskSubjectCode(main, QStringLiteral(" Plese Insert Code "), QStringLiteral("Enter Code "), test->Adodc2, &code)
        != CodePrompt::Ok)
        return;
    test->Adodc3->Filter(QStringLiteral("Code"), code);
    test->exec();
    // Closing unloaded it; the reset loads it again, hidden, for the next test.
    delete test;
    if (FrmTest* next = FrmTest::ensureLoaded(main))
        next->ResetForNextTest();
}
void openScoring(Frm1* main)
{
    auto* w = new FrmkLID;
    w->setAttribute(Qt::WA_DeleteOnClose);
    // A file that cannot be read has been named by the load; the main window stays.
    if (!w->load()) {
        delete w;
        return;
    }
    w->show();
    if (main)
        main->hide();
}
void openSubjectFile(Frm1*) { }
void openIntroduction(Frm1* main)
{
    Frmravansanji window(main);
    window.exec();
}
void openAbout(Frm1* main)
{
    About window(main);
    window.exec();
}
void openAnswerSheet(Frm1* main)
{
    // Loaded afresh at every opening, unloaded by every way of closing.
    Frmpas2 w(main);
    if (w.load())
        w.exec();
}
void openExcel(Frm1* main)
{
    FrmFaile w(main);
    if (w.load())
        w.exec();
}
void openUpdate(Frm1*) { }
void openExitConfirmation()
{
    auto* w = new exitpro;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->move(Tw(5000), Tw(1500));
}
}
