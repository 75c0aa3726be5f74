/*
 * Sizes the label to its text at once, so callers can place it by its height without a layout.
 */
#include "page/component/common/add_face_hint_label.h"

QLabel* makeAddFaceHintLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QStringLiteral(
      "color: rgba(255,255,255,230); font-size: 12px; background: rgba(0,0,0,166); border-radius: 4px; padding: 4px 8px;"));
  label->adjustSize();
  return label;
}
