// A rounded rectangle of one look (corner radius, outline width and colour, fill) drawn many times at
// different sizes: rendered once, antialiased, into a small image whose corners are copied as they are and
// whose middle row and column are stretched along the edges and across the inside. Drawn in device pixels
// on whole-pixel positions, it shows what an antialiased rounded rectangle on those positions would.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "app_export.h"

struct GprRoundedRectLook {
  double radius = 0;   // device pixels
  double outline = 0;  // device pixels, centred on the rectangle's edge; 0: none
  QColor outlineColor;
  QColor fill;  // transparent: none
  double devicePixelRatio = 1;

  bool operator==(const GprRoundedRectLook&) const = default;
};

class APP_EXPORT GprRoundedRectStamp {
 public:
  explicit GprRoundedRectStamp(GprRoundedRectLook look);

  const GprRoundedRectLook& look() const { return _look; }
  // Small sizes drawn again and again (plates of one height, faces of one size) are kept whole, up to
  // this many, so that each is one copy.
  static constexpr std::size_t kWholeSizesKept = 64;
  static constexpr int kWholeAreaAtMost = 128 * 128;

  // `target` in the painter's logical pixels with no transform but the device's; a large target too thin
  // for the corners is drawn as a rounded rectangle.
  void draw(QPainter& painter, const QRect& target);
  const QImage& image() const { return _image; }
  std::size_t wholeSizesKept() const { return _whole.size(); }

 private:
  bool _holdsCorners(QSize size) const;
  void _drawDirect(QPainter& painter, const QRect& target) const;
  void _drawPieces(QPainter& painter, const QRect& target) const;
  const QImage& _wholeOf(QSize size);

  GprRoundedRectLook _look;
  int _outside = 0;  // logical pixels the outline and its antialiasing reach beyond the edge
  int _corner = 0;   // logical pixels a corner reaches inside the edge
  QImage _image;
  std::unordered_map<std::uint64_t, QImage> _whole;  // by width and height
};

// The stamps of the looks drawn lately; a look not among them is rendered when first asked for, the
// oldest dropped beyond a few (each zoom step may bring new sizes).
class APP_EXPORT GprRoundedRectStamps {
 public:
  static constexpr std::size_t kKept = 16;

  GprRoundedRectStamp& stampFor(const GprRoundedRectLook& look);
  std::size_t size() const { return _stamps.size(); }

 private:
  std::deque<GprRoundedRectStamp> _stamps;
};
