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

// The families the windows ask for ("B Nazanin", "B Mitra", "B Titr", Arial),
// mapped once to free fonts that are installed.
void InstallFontSubstitutions();
// The installed families that stand for a named one, in its substitutes' order (the
// name itself first when it is installed), decided once by InstallFontSubstitutions;
// the name alone before that or when none is installed. A font asked for by these
// is found at once; one asked for by a family that is not installed makes the font
// system sort every font for fallbacks first, family by family.
QStringList InstalledFamilies(const QString& named);
