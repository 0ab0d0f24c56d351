#pragma once
#include <QUrl>
#include <functional>

class Frm1;

// The main window's life: shown, hidden (while the scoring window is open) or
// unloaded; showing it after it was unloaded loads it anew, so its load runs again.
namespace Shell {
// The loaded main window, or nullptr when it is unloaded.
Frm1* mainWindow();
// Loads it (hidden) when unloaded. nullptr when its load ended the program.
Frm1* ensureMainLoaded();
// Loads it when needed and shows it.
Frm1* showMain();

// Where new main windows look for a newer version (tests: a loopback server).
struct UpdateSource {
    QUrl base;
    std::function<bool()> connected;
};
UpdateSource defaultUpdateSource();
void setUpdateSource(const UpdateSource& source);
UpdateSource updateSource();
}
