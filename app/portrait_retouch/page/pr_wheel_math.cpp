/*
 * Turns a pointer position into a hue by its angle and a saturation by its distance from the
 * centre, and a hue into RGB; hues go through wrapDegrees first, so values below 0 or from 360 on
 * are accepted.
 */
#include "portrait_retouch/page/pr_wheel_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kFullSaturationShare = 0.85;

double wrapDegrees(double degrees) {
  const double h = std::fmod(degrees, 360.0);
  const double wrapped = h < 0 ? h + 360.0 : h;
  // A remainder just below 0 plus 360 can round to exactly 360: that is 0.
  return wrapped >= 360.0 ? 0.0 : wrapped;
}

}  // namespace

QColor prHueToColor(double hue) {
  const double h = wrapDegrees(hue);
  // h is below 360, so sector is 0..5; a hue of 90 gives sector 1, f 0.5 and the colour (128, 255,
  // 0).
  const int sector = static_cast<int>(std::floor(h / 60));
  const double f = h / 60 - sector;
  const int up = static_cast<int>(std::lround(f * 255));
  const int down = static_cast<int>(std::lround((1 - f) * 255));
  switch (sector) {
    case 0: return QColor(255, up, 0);
    case 1: return QColor(down, 255, 0);
    case 2: return QColor(0, 255, up);
    case 3: return QColor(0, down, 255);
    case 4: return QColor(up, 0, 255);
    default: return QColor(255, 0, down);
  }
}

double prWheelHueAt(QPointF position, double side) {
  const double c = side / 2;
  // y grows downwards, so atan2 turns clockwise from the right; adding 90 moves 0 to the top.
  const double angle = std::atan2(position.y() - c, position.x() - c) * 180 / std::numbers::pi + 90;
  return wrapDegrees(angle);
}

PrWheelPick prGradingWheelPickAt(QPointF position, double side) {
  const double dx = position.x() - side / 2;
  const double dy = position.y() - side / 2;
  const double reach = kFullSaturationShare * side / 2;
  // With side 200 the reach is 85, so 42.5 px from the centre gives 0.5; side 0 gives 0 instead of
  // a division by zero.
  const double saturation = reach > 0 ? std::min(std::max(std::hypot(dx, dy) / reach, 0.0), 1.0) : 0.0;
  return {prWheelHueAt(position, side), saturation};
}
