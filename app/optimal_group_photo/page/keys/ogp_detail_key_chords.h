// How the detail page reads a key press: the undo and redo chords, the brush-size keys (the ASCII brackets
// or the full-width ones a Chinese input method types) and the bare compare key.
#pragma once

class QKeyEvent;

enum class OgpHistoryChord { none, undo, redo };
enum class OgpBrushSizeStep { none, decrease, increase };

// Cmd or Ctrl + Z undoes; Cmd or Ctrl + Shift + Z and Cmd or Ctrl + Y redo. Alt turns every chord off.
OgpHistoryChord ogpHistoryChordOf(const QKeyEvent& event);
// "[" or "【" makes the brush smaller, "]" or "】" larger; Shift may be held, Cmd, Ctrl and Alt may not.
OgpBrushSizeStep ogpBrushSizeStepOf(const QKeyEvent& event);
// The backslash key with no modifier held.
bool ogpIsBareCompareKey(const QKeyEvent& event);
bool ogpIsCommandHeld(const QKeyEvent& event);
// Cmd, Ctrl, Alt or Shift.
bool ogpAnyModifierHeld(const QKeyEvent& event);
