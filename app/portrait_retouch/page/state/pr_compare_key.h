// The hold-to-compare key of the retouch page: the plain backslash shows the unedited photo while held.
// It is left to others while a text field has the focus, while an export or sync runs, without photos, and
// with any modifier held.
#pragma once

#include "app_export.h"

enum class PrKeyPhase { Down, Up, Repeat };

struct PrCompareKeyInput {
  bool isBackslash = false;
  bool focusInTextField = false;
  bool hasPhotos = false;
  bool busy = false;  // exporting or syncing
  bool modifierHeld = false;  // Ctrl, Alt, Shift or Meta
  PrKeyPhase phase = PrKeyPhase::Down;
};

enum class PrCompareKeyAction { Ignore, Start, Stop, Swallow };

// What the page does with a key while `comparing` tells whether the comparison is on.
APP_EXPORT PrCompareKeyAction prCompareKeyAction(const PrCompareKeyInput& input, bool comparing);
