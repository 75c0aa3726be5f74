/*
 * Tests the Qt key code and the native scan code, either of which is enough.
 */
#include "utils/backslash_key.h"

#include <QKeyEvent>

bool isBackslashKey(int qtKey, unsigned nativeScanCode) {
  return qtKey == Qt::Key_Backslash || qtKey == '\\' || nativeScanCode == kIntlBackslashScanCode;
}

bool isBackslashKey(const QKeyEvent& event) {
  return isBackslashKey(event.key(), static_cast<unsigned>(event.nativeScanCode()));
}
