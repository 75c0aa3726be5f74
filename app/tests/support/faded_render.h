// Checks of a faded widget against the same widget drawn in full: both are rendered over one plain
// background, and what they show is measured by how far their pixels stand from it.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace faded_render {

// Mid grey: dark and light texts and icons alike stand out from it.
inline const QColor kBackground(128, 128, 128);

inline QImage over(QWidget& widget, QSize size, const QColor& background) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(background);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// The largest distance of a channel anywhere in `image` from the same channel of `background`.
inline int strongest(const QImage& image, const QColor& background) {
  int most = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      most = std::max({most, std::abs(qRed(pixel) - background.red()), std::abs(qGreen(pixel) - background.green()),
                       std::abs(qBlue(pixel) - background.blue())});
    }
  }
  return most;
}

// The sum over `image` of every channel's distance from the same channel of `background`: how much ink it
// shows. A widget faded to `share` shows `share` of the ink it shows in full, give or take its antialiased
// edges, whose coverage text drawing corrects for a translucent pen.
inline double ink(const QImage& image, const QColor& background) {
  double sum = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      sum += std::abs(qRed(pixel) - background.red()) + std::abs(qGreen(pixel) - background.green()) +
             std::abs(qBlue(pixel) - background.blue());
    }
  }
  return sum;
}

}  // namespace faded_render
