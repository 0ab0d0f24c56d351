#pragma once
#include <QString>

// The program's identity as the main window and the update window show it.
namespace Program {
inline constexpr const char* Title = "Ashvel";
inline constexpr int Major = 3;
inline constexpr int Minor = 5;

// "Ashvel 3.5"
QString VersionText();
// The major version's digits followed by the minor version's: 35 for 3.5.
double VersionComparisonNumber(int major = Major, int minor = Minor);
// True only when the number at the start of the version file's text is greater.
bool IsNewerVersion(const QString& versionFileText, int major = Major, int minor = Minor);
}
