/*
 * Lays out an optional prefix label, a frameless line edit and an optional suffix label in one
 * row, all of it in the constructor. Only the edit stretches, so the side texts keep their own
 * width at its two ends. When asked for, the edit takes the keyboard focus at the box's first show
 * event.
 */
#include "page/component/common/settings_text_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QValidator>

namespace {

QLabel* sideLabel(const QString& text, QWidget* parent) {
  // An empty text gives no label at all, so the row gets neither an item nor its 4 px spacing.
  if (text.isEmpty()) return nullptr;
  auto* label = new QLabel(text, parent);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

}  // namespace

SettingsTextBox::SettingsTextBox(SettingsTextBoxOptions options, QWidget* parent)
    : QWidget(parent), _autofocus(options.autofocus) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 5, 6, 6);
  row->setSpacing(4);
  _prefix = sideLabel(options.prefix, this);
  if (_prefix) row->addWidget(_prefix);
  _field = new QLineEdit(options.text, this);
  _field->setFrame(false);
  _field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  _field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; padding: 0; }"));
  _field->setPlaceholderText(options.placeholder);
  QPalette palette = _field->palette();
  palette.setColor(QPalette::PlaceholderText, QColor::fromRgba(kPlaceholderColour));
  _field->setPalette(palette);
  _field->setInputMethodHints(options.inputHints | Qt::ImhNoAutoUppercase);
  if (options.validator) {
    // QLineEdit does not take ownership of a validator; as the edit's child it is deleted with it.
    options.validator->setParent(_field);
    _field->setValidator(options.validator);
  }
  if (options.maxLength) _field->setMaxLength(*options.maxLength);
  row->addWidget(_field, 1);
  _suffix = sideLabel(options.suffix, this);
  if (_suffix) row->addWidget(_suffix);
  // Focus given to the box as a whole lands in the edit.
  setFocusProxy(_field);
}

void SettingsTextBox::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_autofocus) {
    _autofocus = false;  // only on first showing
    _field->setFocus(Qt::OtherFocusReason);
  }
}
