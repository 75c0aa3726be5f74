// The backslash key however the keyboard reports it: the plain key, the extra key of ISO keyboards beside
// the left Shift, or a key whose code is the backslash character.
#pragma once

#include "app_export.h"

class QKeyEvent;

// The X11 key code of the ISO keyboards' extra key (evdev KEY_102ND + 8).
inline constexpr unsigned kIntlBackslashScanCode = 94;

APP_EXPORT bool isBackslashKey(int qtKey, unsigned nativeScanCode = 0);
APP_EXPORT bool isBackslashKey(const QKeyEvent& event);
