/*
 * Tells a deliberate press of Space from key releases, auto-repeat and shortcuts.
 */
#include "group_photo_roster/page/detail/gpr_detail_page_keys.h"

bool gprKeyTogglesRowLines(const QKeyEvent& event) {
  if (event.type() != QEvent::KeyPress || event.isAutoRepeat()) return false;
  if (event.key() != Qt::Key_Space) return false;
  // Other modifier bits, such as the keypad flag, do not block it.
  constexpr Qt::KeyboardModifiers held = Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier;
  return (event.modifiers() & held) == Qt::NoModifier;
}
