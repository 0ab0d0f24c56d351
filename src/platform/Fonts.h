#pragma once
#include <QString>
#include <QStringList>

// The fonts the windows name, on a machine that has none of them.
//
// - Substitutions: the windows, prints and exports ask for the families the texts
//   name ("B Nazanin", "B Mitra", "B Titr", Arial, ...); each is mapped once to free
//   fonts of Debian's packages, so every machine shows the same faces whatever its
//   language.
// - One installed family per font: a font that lists all its substitutes has
//   fontconfig sort every installed font for fallbacks when it is first drawn. The
//   windows' fonts name the first installed substitute alone, and fontconfig is given
//   a rule that follows that family by its alternates, so a glyph it lacks still comes
//   from them in order. This saves about 45 ms of CPU at start.
// - The font system's thread: fontconfig reads its configuration and caches while the
//   application connects to the display, about 2 ms of a 35 ms start to the first
//   paint (bench_startup under Xvfb, with and without it in one run). Its contract:
//   StartFontSystem() is called before the application exists, and
//   InstallFontSubstitutions() waits for it before the first font is made.

// Starts reading the font configuration on a thread of its own; once.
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
