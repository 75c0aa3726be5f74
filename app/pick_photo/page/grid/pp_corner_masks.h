// The coverage of a rounded picture's four corner squares: black, at the rounded shape's coverage of each
// pixel, as an antialiased fill of the shape leaves it on a clear square. Filling the shape costs more than
// the rest of a small picture, and every picture of a grid has the same corners: they are filled once for
// each corner size, radius, pixel ratio and place of the shape's edges within its last pixel.
#pragma once

#include <QImage>

#include <array>
#include <map>
#include <tuple>

#include "app_export.h"

class APP_EXPORT PpCornerMasks {
 public:
  using Masks = std::array<QImage, 4>;  // top-left, top-right, bottom-left, bottom-right

  // The masks of the rounded shape of `size` and `radius` at `devicePixelRatio`, with squares `cornerPixels`
  // wide at the corners of the picture's pixels.
  const Masks& masksFor(QSize size, double devicePixelRatio, double radius, int cornerPixels);
  // The masks filled so far: once for each kind of corner, and each time for a picture too small to share them.
  int filledCount() const { return _filled; }

  // The masks of the shape, filled now.
  static Masks fill(QSize size, double devicePixelRatio, double radius, int cornerPixels);

 private:
  // Corner pixels, radius, ratio, and how far the shape's right and bottom edges reach into their last pixel.
  using Key = std::tuple<int, double, double, double, double>;
  static constexpr std::size_t kMostKept = 64;

  std::map<Key, Masks> _masks;
  Masks _unkept;  // those of a picture too small to share its corners
  int _filled = 0;
};
