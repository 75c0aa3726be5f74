// What a key does in the pick galleries, without a screen. While comparing, nothing. Otherwise the first rule
// that applies to the keys held: Escape closes; Left and Right step within the list; Space toggles the
// selection (tick mode); in star mode a key press (not a repeat) read as a digit 1-5, P or X sets or clears
// that many stars or that flag; Enter opens the remark dialog. A key is read, in turn, by its key code, its
// place on the keyboard (the main row's digits, P and X) and the character it types.
#pragma once

#include <QSet>
#include <QString>

#include <optional>

#include "app_export.h"

enum class PpGalleryKeyAction { None, Close, Previous, Next, ToggleSelection, SetStars, SetFlag, OpenRemark };

struct PpGalleryKeyEvent {
  QSet<int> held;  // Qt key codes held down, this key included on a press or repeat
  int key = 0;
  bool keypad = false;      // the key sits on the numeric keypad
  quint32 scanCode = 0;     // the window system's code of the key's place
  QString text;
  bool press = true;        // false for a release
  bool autoRepeat = false;
};

struct PpGalleryKeyContext {
  bool comparing = false;
  bool starMode = false;
  int currentIndex = 0;
  int count = 0;
  int stars = 0;
  int flag = 0;
  // The space bar's rule: the pick gallery toggles in tick mode only, the picked gallery in both modes.
  bool spaceInStarMode = false;
};

struct PpGalleryKeyOutcome {
  PpGalleryKeyAction action = PpGalleryKeyAction::None;
  int value = 0;  // the stars or the flag to set
  bool operator==(const PpGalleryKeyOutcome&) const = default;
};

// A star 1-5 (1..5) or a flag (-1 ✓, -2 ✗), read in the three tries; none for any other key.
APP_EXPORT std::optional<int> ppGalleryMarkKey(const PpGalleryKeyEvent& event);
APP_EXPORT PpGalleryKeyOutcome ppGalleryKeyOutcome(const PpGalleryKeyEvent& event, const PpGalleryKeyContext& context);
