#pragma once
// The questionnaire's key written out again from the questionnaire, for the scoring
// tests to check the program's key and results against. Qt Core only.
#include <QList>

namespace Expected {

struct Dim {
    const char* code; // the scale, also its IDE / TIDE / RIDE / SUMIDE field
    QList<int> items;
};
// Slot order: PYS first, SOM last.
inline const QList<Dim>& Dims()
{
    static const QList<Dim> d = {
        { "PYS", { 7, 16, 35, 62, 77, 84, 85, 87, 88, 90 } },
        { "PAR", { 8, 18, 43, 68, 76, 83 } },
        { "PHOB", { 13, 25, 47, 50, 70, 75, 82 } },
        { "HOS", { 11, 24, 63, 67, 74, 81 } },
        { "ANX", { 2, 17, 23, 33, 39, 57, 72, 78, 80, 86 } },
        { "DEP", { 5, 14, 15, 20, 22, 26, 29, 30, 31, 32, 54, 71, 79 } },
        { "INT", { 6, 21, 34, 36, 37, 41, 61, 69, 73 } },
        { "OC", { 3, 9, 10, 28, 38, 45, 46, 51, 55, 65 } },
        { "SOM", { 1, 4, 12, 27, 40, 42, 48, 49, 52, 53, 56, 58 } },
    };
    return d;
}
inline const QList<int> kOther = { 19, 44, 59, 60, 64, 66, 89 };

} // namespace Expected
