// The centred plain-text caption that the model download prompt and progress panel are built from.
#pragma once

#include <QLabel>
#include <QString>

namespace model_download_widgets {

// A plain-text label centred in its cell, with `style` as its style sheet when one is given.
inline QLabel* centredText(const QString& text, const QString& style = {}) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  if (!style.isEmpty()) label->setStyleSheet(style);
  return label;
}

}  // namespace model_download_widgets
