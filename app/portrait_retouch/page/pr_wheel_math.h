// Hue and wheel maths of the colour editor and the grading wheels: screen angle to hue (0 at the top,
// growing clockwise) and a hue to its fully saturated colour.
#pragma once

#include <QColor>
#include <QPointF>

#include "app_export.h"

struct PrWheelPick {
  double hue = 0;
  double saturation = 0;
};

// A hue in degrees to its colour at full saturation and value; 8-bit channels, halves rounded away from 0.
APP_EXPORT QColor prHueToColor(double hue);
// The hue at a pointer position inside a square wheel of the given side; the distance does not count.
APP_EXPORT double prWheelHueAt(QPointF position, double side);
// Hue and saturation of a grading wheel: saturation 1 from 85 % of the half side on.
APP_EXPORT PrWheelPick prGradingWheelPickAt(QPointF position, double side);
