// The import dialog's text style: labels of a pixel size and weight in one colour, and the row colours.
#pragma once

#include <QColor>
#include <QString>

class QLabel;

QLabel* ogpImportLabel(const QString& text, int pixelSize, int weight, const QColor& colour);
// Also kept as the label's "colour" property, so that a row sets it again only when it changes.
void ogpSetImportLabelColour(QLabel& label, const QColor& colour);

inline QColor ogpImportGreen() { return QColor(0x00, 0xE6, 0x4B); }
inline QColor ogpImportRed() { return QColor(0xFF, 0x6E, 0x6E); }
inline QColor ogpImportSecondary() { return QColor(255, 255, 255, 140); }
