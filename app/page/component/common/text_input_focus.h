// Whether the keyboard is typing into a text input: keys then belong to the field, not to a page's
// window-wide shortcuts.
#pragma once

#include "app_export.h"

class QWidget;

// True for an editable line or text field, a spin box, an editable combo box, or any widget that takes
// input-method text.
APP_EXPORT bool isTextInput(const QWidget* widget);
APP_EXPORT bool textInputHasFocus();
