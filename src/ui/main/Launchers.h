#pragma once
#include <QString>

class Frm1;

// What the main window's menu opens. Each window's own code fills its entry.
namespace Launchers {
// "اجراي تست": the on-screen test for the main window's test launch.
void openTest(Frm1* main);
// "کليد گذاري": the scoring window, shown modeless while the main window hides.
void openScoring(Frm1* main);
// "نمايش کد آزمودني": the subject file, shown modeless.
void openSubjectFile(Frm1* main);
// "معرفي پرسشنامه", "درباره ما": modal.
void openIntroduction(Frm1* main);
void openAbout(Frm1* main);
// "پاسخنامه", "فايل آزمودني": modal.
void openAnswerSheet(Frm1* main);
void openExcel(Frm1* main);
// "بروز رساني": modal.
void openUpdate(Frm1* main);
// The exit confirmation, shown modeless at left 5000, top 1500 after the main window unloads.
void openExitConfirmation();
}
