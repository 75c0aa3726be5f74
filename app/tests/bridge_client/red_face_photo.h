// A photo whose red channel stays low except in a bright red disc with a soft edge: the one face the contract
// detector finds.
#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>

#include <algorithm>
#include <cmath>

namespace test_support {

inline QImage redFacePhoto(QSize size, QPointF centre, double radius) {
  constexpr double kFalloff = 12.0;
  QImage image(size, QImage::Format_RGB888);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      const double inside = radius + kFalloff - std::hypot(x - centre.x(), y - centre.y());
      const double t = std::min(1.0, std::max(0.0, inside / kFalloff));
      const double red = std::max(30.0 + 20.0 * x / size.width(), 30.0 + 225.0 * t * t * (3 - 2 * t));
      image.setPixel(x, y, qRgb(int(std::lround(red)), 60 + 120 * y / size.height(), 160 - 100 * x / size.width()));
    }
  }
  return image;
}

}  // namespace test_support
