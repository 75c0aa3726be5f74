// An image with its successive halvings, each averaged from the one above it, for views that zoom: a view
// drawn at any size below the image draws the nearest level at least as large as it, smoothly scaled by no
// more than half, instead of scaling the whole image again at every new size.
#pragma once

#include <QImage>
#include <QSize>
#include <vector>

#include "app_export.h"

class APP_EXPORT ImageLevels {
 public:
  // Halvings down to the first level whose longer side is at most `smallestSide`; none of a null image.
  explicit ImageLevels(QImage image, int smallestSide = 64);

  // The image itself first, then each halving.
  const std::vector<QImage>& levels() const { return _levels; }
  // The smallest level at least `pixels` on both sides; the image itself when it is drawn at its size or
  // larger, or for an empty size. Null for a null image.
  QImage levelFor(QSize pixels) const;

 private:
  std::vector<QImage> _levels;
};

// Each 2 × 2 block averaged to one pixel, an odd last column or row from the pixels it has; premultiplied
// (or opaque) 32-bit pixels.
APP_EXPORT QImage imageHalvedByBoxes(const QImage& image);
