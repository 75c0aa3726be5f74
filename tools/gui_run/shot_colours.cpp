#include "shot_colours.h"

#include <QImage>
#include <QSet>

#include <cstdlib>

int distinctColours(const QImage& image, int enough) {
  constexpr int kStep = 7;
  QSet<QRgb> colours;
  for (int y = 0; y < image.height() && colours.size() < enough; y += kStep) {
    for (int x = 0; x < image.width() && colours.size() < enough; x += kStep) colours.insert(image.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

int pixelsNear(const QImage& image, const QRect& area, QColor colour, int tolerance) {
  const QRect clipped = area & image.rect();
  int count = 0;
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (std::abs(pixel.red() - colour.red()) <= tolerance && std::abs(pixel.green() - colour.green()) <= tolerance &&
          std::abs(pixel.blue() - colour.blue()) <= tolerance)
        ++count;
    }
  }
  return count;
}

int changedPixels(const QImage& before, const QImage& after, const QRect& area) {
  const QRect clipped = area & before.rect() & after.rect();
  int count = 0;
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
      if (before.pixel(x, y) != after.pixel(x, y)) ++count;
    }
  }
  return count;
}
