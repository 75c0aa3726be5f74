/*
 * Reads a key event's key, text and modifiers and answers one question about it at a time, keeping
 * no state between calls. The undo/redo and brush-size readers turn down unwanted modifiers first
 * and only then look at the key.
 */
#include "optimal_group_photo/page/keys/ogp_detail_key_chords.h"

#include <QKeyEvent>

#include "utils/backslash_key.h"

namespace {

const QString kFullWidthBracketLeft = QStringLiteral("【");
const QString kFullWidthBracketRight = QStringLiteral("】");

}  // namespace

// Qt reports Cmd as Control on macOS and the Control key as Meta: either one is the command key here.
bool ogpIsCommandHeld(const QKeyEvent& event) {
  return (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
}

OgpHistoryChord ogpHistoryChordOf(const QKeyEvent& event) {
  if (!ogpIsCommandHeld(event) || (event.modifiers() & Qt::AltModifier) != 0) return OgpHistoryChord::none;
  const bool shift = (event.modifiers() & Qt::ShiftModifier) != 0;
  if (event.key() == Qt::Key_Z) return shift ? OgpHistoryChord::redo : OgpHistoryChord::undo;
  // Shift makes no difference to Y, so Ctrl+Shift+Y is a redo too.
  if (event.key() == Qt::Key_Y) return OgpHistoryChord::redo;
  return OgpHistoryChord::none;
}

OgpBrushSizeStep ogpBrushSizeStepOf(const QKeyEvent& event) {
  if (ogpIsCommandHeld(event) || (event.modifiers() & Qt::AltModifier) != 0) return OgpBrushSizeStep::none;
  // The key code finds the ASCII bracket whatever text came with it; the text finds the full-width
  // one, which has no key code tested here.
  if (event.key() == Qt::Key_BracketLeft || event.text() == kFullWidthBracketLeft) return OgpBrushSizeStep::decrease;
  if (event.key() == Qt::Key_BracketRight || event.text() == kFullWidthBracketRight) {
    return OgpBrushSizeStep::increase;
  }
  return OgpBrushSizeStep::none;
}

bool ogpAnyModifierHeld(const QKeyEvent& event) {
  // The keypad and group-switch flags are not in the mask, so neither one alone counts as a held
  // modifier.
  constexpr Qt::KeyboardModifiers held = Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier;
  return (event.modifiers() & held) != 0;
}

bool ogpIsBareCompareKey(const QKeyEvent& event) { return isBackslashKey(event) && !ogpAnyModifierHeld(event); }
