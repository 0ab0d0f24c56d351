#pragma once
#include <QString>
#include <QStringList>

// True when the machine has a network interface up with an address other than
// loopback; no server is contacted.
bool IsInternetConnected();

// One running copy per program folder.
namespace SingleInstance {
// True when another process of this program holds the folder's lock. The first
// call takes the lock for this process, which keeps it until it ends.
bool anotherIsRunning();
}

// Has fontconfig read its configuration and font caches on a thread of its own,
// before the application exists: the longest part of reading the fonts then runs
// while the application connects to the display. InstallFontSubstitutions waits for it.
void StartFontSystem();

// The families the windows ask for ("B Nazanin", "B Mitra", "B Titr", Arial),
// mapped once to free fonts that are installed.
void InstallFontSubstitutions();
// The families a window's font names for a named one, decided once by
// InstallFontSubstitutions: the first installed of its substitutes (the name itself
// first when it is installed), whose alternates fontconfig has been told, so a glyph
// it lacks comes from them in their order; the installed substitutes in order when
// that could not be told; the name alone before that or when none is installed.
// A font asked for by these is found at once, and sorts no fallbacks until a glyph
// calls for one.
QStringList InstalledFamilies(const QString& named);
