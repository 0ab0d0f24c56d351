#pragma once
#include "services/Unzip.h"

class QWidget;

// The unzip wrapper's two prompts as boxes: "Overwrite <name>?" with Yes, No and
// Cancel (no to all), and the password input box.
UnzipPrompts UnzipPromptBoxes(QWidget* owner);
