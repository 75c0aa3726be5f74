/*
 * Works out where the photo, the rulers and their corner go, as plain arithmetic on the arguments.
 * Two coordinate systems meet here: the offset and the photo's rectangle count from the viewport's
 * corner, the ruler rectangles from the canvas's, which lies one band further up and left.
 * splitCanvasLayout takes scale and offset from the last transform if its sizes still match, else
 * from a centred fit, and derives the rectangles from them. splitRulerRanges then turns a finished
 * layout into pixel ranges.
 */
#include "photo_tools/page/split_canvas_layout.h"

#include <algorithm>
#include <cmath>

#include "photo_tools/data/split_ruler_steps.h"

namespace {

constexpr double kBand = kSplitRulerThickness;

bool withinOne(QSizeF a, QSizeF b) {
  return std::abs(a.width() - b.width()) <= 1 && std::abs(a.height() - b.height()) <= 1;
}

QRectF nonEmptyOrNone(const QRectF& rect) { return rect.width() > 0 && rect.height() > 0 ? rect : QRectF(); }

// The top ruler over the photo's top edge, or in the canvas's top band once that edge has left the canvas.
QRectF topRulerRect(const QRectF& image, QSizeF canvas) {
  const QRectF area(QPointF(0, 0), canvas);
  // On the canvas the photo's top lies at image.top() + kBand, so a band starting at image.top()
  // ends right on that edge.
  const QRectF clipped = QRectF(image.left() + kBand, image.top(), image.width(), kBand).intersected(area);
  if (clipped.height() > 0 && clipped.width() > 0) return clipped;
  if (image.width() <= 0) return {};
  // A photo scrolled up beyond the band gets its ruler pinned to y 0 with clamped ends. With a
  // band of 20 and a canvas 300 wide, a photo from -50 to 350 gives 0 to 300; one wholly to the
  // side gives none.
  const double from = std::clamp(image.left() + kBand, 0.0, canvas.width());
  const double to = std::clamp(image.right() + kBand, 0.0, canvas.width());
  return to > from ? QRectF(from, 0, to - from, kBand) : QRectF();
}

// This is topRulerRect with the axes swapped and the fallback pinned to x 0, so a change to one
// rule belongs in both.
QRectF leftRulerRect(const QRectF& image, QSizeF canvas) {
  const QRectF area(QPointF(0, 0), canvas);
  const QRectF clipped = QRectF(image.left(), image.top() + kBand, kBand, image.height()).intersected(area);
  if (clipped.height() > 0 && clipped.width() > 0) return clipped;
  if (image.height() <= 0) return {};
  const double from = std::clamp(image.top() + kBand, 0.0, canvas.height());
  const double to = std::clamp(image.bottom() + kBand, 0.0, canvas.height());
  return to > from ? QRectF(0, from, kBand, to - from) : QRectF();
}

}  // namespace

QSizeF splitDisplaySize(QSizeF viewport, QSize image) {
  if (image.width() < 1 || image.height() < 1) return {};
  const double ratio = double(image.width()) / double(image.height());
  const double height = viewport.width() / ratio;
  // For 4000 by 3000 in 776 by 576, the full width would need a height of 582, so the height
  // decides and the width becomes 768.
  if (height > viewport.height()) return {ratio * viewport.height(), viewport.height()};
  return {viewport.width(), height};
}

bool splitTransformMatchesLayout(const std::optional<ZoomableViewportTransform>& transform, QSizeF display,
                                 QSizeF viewport) {
  return transform && withinOne(transform->contentSize, display) && withinOne(transform->viewportSize, viewport);
}

QPointF splitClampPan(QPointF offset, QSizeF viewport, QSizeF content, double scale) {
  const auto clampAxis = [](double value, double slack) {
    // A photo 1536 wide in a 776-wide viewport has a slack of -760, so its offset stays within
    // -760 to 0 and no gap opens. At 384 wide the slack is 392 and the photo stays wholly inside.
    // min and max keep the bounds in order for either sign.
    return std::clamp(value, std::min(slack, 0.0), std::max(slack, 0.0));
  };
  return {clampAxis(offset.x(), viewport.width() - content.width() * scale),
          clampAxis(offset.y(), viewport.height() - content.height() * scale)};
}

std::optional<PtSplitCanvasLayout> splitCanvasLayout(QSizeF canvas, QSize image,
                                                     const std::optional<ZoomableViewportTransform>& last) {
  if (canvas.width() < 1 || canvas.height() < 1 || image.width() < 1 || image.height() < 1) return std::nullopt;
  PtSplitCanvasLayout layout;
  layout.viewport = {std::max(canvas.width() - kBand, 1.0), std::max(canvas.height() - kBand, 1.0)};
  layout.display = splitDisplaySize(layout.viewport, image);
  const QSizeF& cw = layout.display;
  // A transform reported for other sizes, as after a resize, gives way to a fresh fit. A matching
  // one is taken as it is, without clamping.
  if (splitTransformMatchesLayout(last, cw, layout.viewport)) {
    layout.scale = last->scale;
    layout.offset = last->offset;
  } else {
    layout.scale = cw.width() > 0 && cw.height() > 0
                       ? std::min(layout.viewport.height() / cw.height(), layout.viewport.width() / cw.width())
                       : 1.0;
    const QPointF centred((layout.viewport.width() - cw.width() * layout.scale) / 2,
                          (layout.viewport.height() - cw.height() * layout.scale) / 2);
    layout.offset = splitClampPan(centred, layout.viewport, cw, layout.scale);
  }
  layout.imageInViewport = QRectF(layout.offset, cw * layout.scale);
  layout.topRuler = topRulerRect(layout.imageInViewport, canvas);
  layout.leftRuler = leftRulerRect(layout.imageInViewport, canvas);
  // The photo's viewport position, used on the canvas, lies one band up and left of the photo,
  // where the two rulers meet.
  layout.corner = nonEmptyOrNone(
      QRectF(layout.imageInViewport.topLeft(), QSizeF(kBand, kBand)).intersected(QRectF(QPointF(0, 0), canvas)));
  return layout;
}

std::pair<std::pair<int, int>, std::pair<int, int>> splitRulerRanges(const PtSplitCanvasLayout& layout, QSize image) {
  // The ruler's ends are canvas coordinates and the offset is a viewport one; the thickness passed
  // last is the distance between the two systems.
  PtSplitRulerView across{layout.topRuler.left(),      layout.topRuler.right(), layout.viewport.width(),
                          layout.offset.x(),           layout.scale,            layout.display.width(),
                          kSplitRulerThickness};
  PtSplitRulerView down{layout.leftRuler.top(),    layout.leftRuler.bottom(), layout.viewport.height(),
                        layout.offset.y(),         layout.scale,              layout.display.height(),
                        kSplitRulerThickness};
  return {splitRulerPixelRange(image.width(), across), splitRulerPixelRange(image.height(), down)};
}
