/*
 * Decides by widget class whether a widget accepts typing, and applies that test to the
 * application's focus widget. Read-only fields answer false at once and do not reach the general
 * input-method test at the end.
 */
#include "page/component/common/text_input_focus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

bool isTextInput(const QWidget* widget) {
  // There is no focus widget when nothing in the application has the focus.
  if (widget == nullptr) return false;
  if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
  if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
  if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) return !spin->isReadOnly();
  if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
  return widget->testAttribute(Qt::WA_InputMethodEnabled);
}

bool textInputHasFocus() { return isTextInput(QApplication::focusWidget()); }
