/*
 * Reads pixels of screenshots so that a run can judge what was painted by numbers. The functions
 * taking an area first cut it to the image, so an area partly or wholly outside is allowed and
 * yields fewer pixels or none. They keep no state, and apart from distinctColours they visit each
 * pixel of the cut area.
 */
#include "shot_colours.h"

#include <QImage>
#include <QSet>

#include <algorithm>

int distinctColours(const QImage& image, int enough) {
  // Looks at every seventh pixel both ways: a 1200 × 800 shot gives 172 × 115 samples. Colour in
  // details narrower than the step can be missed.
  constexpr int kStep = 7;
  QSet<QRgb> colours;
  for (int y = 0; y < image.height() && colours.size() < enough; y += kStep) {
    for (int x = 0; x < image.width() && colours.size() < enough; x += kStep) colours.insert(image.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

int pixelsWithin(const QImage& image, const QRect& area, QColor low, QColor high) {
  // Without an overlap the result is an empty rectangle whose bottom lies above its top, so the
  // loops do not run and the count is 0.
  const QRect clipped = area & image.rect();
  int count = 0;
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.red() >= low.red() && pixel.red() <= high.red() && pixel.green() >= low.green() &&
          pixel.green() <= high.green() && pixel.blue() >= low.blue() && pixel.blue() <= high.blue())
        ++count;
    }
  }
  return count;
}

int pixelsNear(const QImage& image, const QRect& area, QColor colour, int tolerance) {
  // Keeps the bounds valid, as QColor takes channels of 0 to 255 only: 250 with a tolerance of 10
  // gives 240 to 255.
  const auto channel = [tolerance](int value, int shift) { return std::clamp(value + shift, 0, 255); };
  return pixelsWithin(image, area,
                      QColor(channel(colour.red(), -tolerance), channel(colour.green(), -tolerance),
                             channel(colour.blue(), -tolerance)),
                      QColor(channel(colour.red(), tolerance), channel(colour.green(), tolerance),
                             channel(colour.blue(), tolerance)));
}

int changedPixels(const QImage& before, const QImage& after, const QRect& area) {
  const QRect clipped = area & before.rect() & after.rect();
  int count = 0;
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
      // Compares exactly, alpha included, so a difference of one step in one channel counts.
      if (before.pixel(x, y) != after.pixel(x, y)) ++count;
    }
  }
  return count;
}

QColor meanColour(const QImage& image, const QRect& area) {
  const QRect clipped = area & image.rect();
  // Also keeps the divisions below from dividing by zero.
  if (clipped.isEmpty()) return QColor(Qt::black);
  qint64 red = 0, green = 0, blue = 0;
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      red += pixel.red();
      green += pixel.green();
      blue += pixel.blue();
    }
  }
  const qint64 count = qint64(clipped.width()) * clipped.height();
  // Integer division drops the fraction: a mean of 254.5 becomes 254.
  return QColor(int(red / count), int(green / count), int(blue / count));
}
