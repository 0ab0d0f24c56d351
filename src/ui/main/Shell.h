#pragma once
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "platform/net/UpdateCheck.h"

namespace Database {
struct WriteCheck;
}

class Frm1;
class Launchers;

// What a shell is made with.
struct ShellSetup {
    UpdateSource update = UpdateSource::standard(); // for every main window made
    std::function<void()> endProgram; // how the program ends; empty: QApplication::quit
};

// The composition root: it makes the windows, connects each window's requests to
// the window that serves them, and keeps the main window's life: shown, hidden
// (while the scoring window is open) or unloaded; showing it after it was unloaded
// loads it anew, so its load runs again. main() makes one; tests make their own.
class Shell : public QObject {
    Q_OBJECT
public:
    using Setup = ShellSetup;
    explicit Shell(Setup setup = Setup(), QObject* parent = nullptr);
    ~Shell() override; // the windows it made go with it

    // The loaded main window, or nullptr when it is unloaded.
    Frm1* mainWindow() const;
    // Loads it (hidden) when unloaded. nullptr when its load ended the program.
    Frm1* ensureMainLoaded();
    // Loads it when needed and shows it.
    Frm1* showMain();
    // The start: the single-instance lock, then (only when it was had) what an earlier
    // run left half-done, then the main window shown and, once it has painted, one
    // message when the program folder or a database file cannot be written (the
    // program goes on; each save reports its own failure). nullptr when the load ended
    // the program.
    Frm1* start();
    // Ends the program as the setup says.
    void endProgram();
    const Setup& setup() const { return m_setup; }

    // The message for what checkWritable found; "" when everything can be written.
    static QString ReadOnlyMessage(bool folderReadOnly, const QStringList& files);
    // The same, and a full disk told as one rather than as files only for reading.
    static QString WriteCheckMessage(const Database::WriteCheck& check);

signals:
    // The start's write check has run (and its message, if any, was shown).
    void writeChecked();

private:
    Setup m_setup;
    QPointer<Frm1> m_main;
    std::unique_ptr<Launchers> m_launchers;
};
