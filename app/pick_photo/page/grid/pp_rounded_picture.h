// A finished picture with rounded corners, kept to be drawn again and again: the inside is copied as an opaque
// picture, only the four corner squares are blended, so a grid of them draws at about the cost of filling it.
#pragma once

#include <QImage>

#include <array>
#include <functional>

#include "app_export.h"
#include "pick_photo/page/grid/pp_corner_masks.h"

class QPainter;

class APP_EXPORT PpRoundedPicture {
 public:
  // Paints `size` at `devicePixelRatio` with `paint`, every stroke kept inside the rounded shape of `radius`
  // on `ground` (what shows where the painting leaves the shape uncovered). The corners' coverage comes from
  // `masks` when given (kept there for the next picture), else it is filled for this picture alone.
  static PpRoundedPicture paint(QSize size, double devicePixelRatio, double radius, const QColor& ground,
                                const std::function<void(QPainter&)>& paint, PpCornerMasks* masks = nullptr);

  bool isNull() const { return _body.isNull(); }
  QSize pixelSize() const { return _body.size(); }
  void draw(QPainter& painter) const;

 private:
  QImage _body;                   // opaque; its corner squares are not drawn
  std::array<QImage, 4> _corners;  // top-left, top-right, bottom-left, bottom-right, with their edge blended
  int _cornerPixels = 0;
  double _ratio = 1;
};
