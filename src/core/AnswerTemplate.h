#pragma once

// The shape of the Excel answer template, shared by the blank template's writer
// and the import: marker "Ashvel" in Z3, the answer of item i in C(i + 1).
namespace AnswerTemplate {
inline constexpr int ItemCount = 90;
inline constexpr int FirstAnswerRow = 2;
inline constexpr int AnswerColumn = 3; // C
inline constexpr const char* Marker = "Ashvel";
inline constexpr const char* MarkerCell = "Z3";
}
