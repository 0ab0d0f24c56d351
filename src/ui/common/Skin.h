#pragma once
#include <QString>

class QWidget;

// The look of the skinned windows: skin/skin.txt names one of the 48 skins in
// skin/<n>.skn (our own style sheets).
namespace Skin {
// The first item of skin/skin.txt: its first line up to a comma ("" when unreadable).
QString readSkinNumberText();
// The number when it is a whole number 1..48, else 0; never used to build a path otherwise.
int parseSkinNumber(const QString& text);
// Applies skin n to the window; false (window left as it was) when the file is missing.
bool applySkin(QWidget* window, int number);
// Reads the stored number and applies it; returns the text read (the window's SkinNumber).
QString ApplySavedSkin(QWidget* window);
// Writes the number as the theme panel stores it: digits and CR LF.
bool saveSkinNumber(int number);
}
