// The pending mask as the canvas shows it: every pending stroke as discs joined by round-capped lines in one
// transparent layer of the viewport's size (paint strokes red, erase strokes clearing the layer), drawn onto
// the photo once at 40 %, so overlapping strokes do not darken each other. The committed strokes' layer is
// kept until the view, the strokes or the size change; the stroke being drawn is added point by point.
#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QSizeF>

#include <cstdint>
#include <vector>

#include "app_export.h"
#include "inpaint/controller/ip_image_edit_state.h"

class IpCanvasView;
class QPainter;

class APP_EXPORT IpMaskLayer {
 public:
  static constexpr double kOpacity = double(0x66) / 255;

  // `strokesRevision` changes whenever `pending` may have, `currentGeneration` with every new stroke being
  // drawn; `current` may be null.
  void paint(QPainter& target, QSize viewport, const IpCanvasView& view, QSizeF photo,
             const std::vector<IpStroke>& pending, std::uint64_t strokesRevision, const IpStroke* current,
             std::uint64_t currentGeneration);

 private:
  struct Key {
    std::uint64_t revision = 0;
    double scale = 0;
    QPointF offset{};
    QSize viewport{};
    bool operator==(const Key&) const = default;
  };

  Key _key{};
  bool _valid = false;
  QImage _committed;       // the pending committed strokes
  QImage _working;         // _committed with the stroke being drawn
  std::size_t _workingPoints = 0;  // of the stroke being drawn, already in _working
  std::uint64_t _workingGeneration = 0;
};

// Draws points [from, end) of the stroke: a disc at each, and the line from the previous point.
APP_EXPORT void ipPaintStrokePoints(QPainter& painter, const IpStroke& stroke, const IpCanvasView& view,
                                    std::size_t from);
