#pragma once
#include <QString>
#include <optional>

// Scores, counts and codes pass between windows and tables as texts; these two
// functions are the only way a text becomes a number and back.

// The number at the start of a text: blanks, tabs and line feeds are skipped up to
// the end of the number, an optional sign, digits with at most one "." and an
// optional exponent are read, and reading stops at the first other character.
// A text that does not begin with a number gives 0.
double NumberFromText(const QString& text);

// The same number, or nothing when the text does not begin with one ("", "abc", "."),
// for the places where no value must not read as 0.
std::optional<double> LeadingNumber(const QString& text);

// At most 15 significant digits, "." as the point, no separators, no trailing
// zeros, no point for a whole value, "0.5" rather than ".5".
QString NumberToText(double value);
