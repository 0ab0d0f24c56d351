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
// The start: the main window shown, then one message when the program folder or a
// database file cannot be written (the program goes on; each save reports its own
// failure). nullptr when the load ended the program.
Frm1* start();
// The message for what checkWritable found; "" when everything can be written.
QString ReadOnlyMessage(bool folderReadOnly, const QStringList& files);

// Where new main windows look for a newer version (tests: a loopback server).
struct UpdateSource {
    QUrl base;
    std::function<bool()> connected;
};
UpdateSource defaultUpdateSource();
void setUpdateSource(const UpdateSource& source);
UpdateSource updateSource();
}
