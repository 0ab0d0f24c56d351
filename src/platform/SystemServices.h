#pragma once
#include <QString>

// True when the machine has a network interface up with an address other than
// loopback; no server is contacted.
bool IsInternetConnected();

// One running copy per program folder.
namespace SingleInstance {
// True when another process of this program holds the folder's lock. The first
// call takes the lock for this process, which keeps it until it ends.
bool anotherIsRunning();
}

// The families the windows ask for ("B Nazanin", "B Mitra", "B Titr", Arial),
// mapped once to free fonts that are installed.
void InstallFontSubstitutions();
