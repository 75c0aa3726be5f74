// Whether the keyboard is typing into a text input: keys then belong to the field, not to the page's
// window-wide shortcuts.
#pragma once

class QWidget;

// True for an editable line or text field, a spin box, an editable combo box, or any widget that takes
// input-method text.
bool ogpIsTextInput(const QWidget* widget);
bool ogpTextInputHasFocus();
