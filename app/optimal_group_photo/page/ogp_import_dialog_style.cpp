/*
 * Makes labels whose size and weight sit in the font and whose colour sits in the style sheet.
 */
#include "optimal_group_photo/page/ogp_import_dialog_style.h"

#include <QFont>
#include <QLabel>

QLabel* ogpImportLabel(const QString& text, int pixelSize, int weight, const QColor& colour) {
  auto* label = new QLabel(text);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setWeight(static_cast<QFont::Weight>(weight));
  label->setFont(font);
  ogpSetImportLabelColour(*label, colour);
  return label;
}

void ogpSetImportLabelColour(QLabel& label, const QColor& colour) {
  label.setProperty("colour", colour);
  // HexArgb keeps the alpha: white at alpha 140 is written as #8cffffff.
  label.setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
}
