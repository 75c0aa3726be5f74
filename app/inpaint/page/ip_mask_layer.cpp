/*
 * Rasterises strokes into viewport-sized layers and blends the result over the photo. Committed
 * strokes are replayed in full only when the key changes. The stroke in progress goes onto a copy
 * of that layer, so a repaint adds just its new points, and replacing the committed layer also
 * discards the copy.
 */
#include "inpaint/page/ip_mask_layer.h"

#include <QPainter>

#include <algorithm>

#include "inpaint/page/ip_canvas_view.h"

namespace {

const QColor kMaskRed(0xFF, 0x33, 0x00);

QPainter::CompositionMode modeOf(const IpStroke& stroke) {
  return stroke.isErase ? QPainter::CompositionMode_Clear : QPainter::CompositionMode_SourceOver;
}

}  // namespace

void ipPaintStrokePoints(QPainter& painter, const IpStroke& stroke, const IpCanvasView& view, std::size_t from) {
  // The radius stays between 1 and 4000 viewport pixels: a brushRadius of 10 at scale 0.05 gives
  // 0.5 and is drawn as 1.
  const double radius = std::min(4000.0, std::max(1.0, stroke.brushRadius * view.scale()));
  painter.setCompositionMode(modeOf(stroke));
  const QColor colour = stroke.isErase ? QColor(Qt::transparent) : kMaskRed;
  painter.setPen(QPen(colour, 2 * radius, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Point 0 has no predecessor, so a start of 0 becomes 1; a start of 5 first joins point 4 to
  // point 5.
  for (std::size_t i = std::max<std::size_t>(from, 1); i < stroke.points.size(); ++i) {
    painter.drawLine(view.toViewport(stroke.points[i - 1]), view.toViewport(stroke.points[i]));
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  for (std::size_t i = from; i < stroke.points.size(); ++i) {
    painter.drawEllipse(view.toViewport(stroke.points[i]), radius, radius);
  }
}

void IpMaskLayer::paint(QPainter& target, QSize viewport, const IpCanvasView& view, QSizeF photo,
                        const std::vector<IpStroke>& pending, std::uint64_t strokesRevision, const IpStroke* current,
                        std::uint64_t currentGeneration) {
  if (pending.empty() && !current) return;
  const QRectF photoRect(view.panOffset(), photo * view.scale());
  const Key key{strokesRevision, view.scale(), view.panOffset(), viewport};
  if (!_valid || !(key == _key)) {
    _committed = QImage(viewport, QImage::Format_ARGB32_Premultiplied);
    _committed.fill(Qt::transparent);
    QPainter layer(&_committed);
    layer.setRenderHint(QPainter::Antialiasing);
    layer.setClipRect(photoRect);
    // Order matters: an erase stroke clears only what earlier strokes left, and a later paint
    // stroke covers it again.
    for (const IpStroke& stroke : pending) ipPaintStrokePoints(layer, stroke, view, 0);
    layer.end();
    _key = key;
    _valid = true;
    // The copy was made from the old layer, so the current stroke has to be replayed from its
    // first point.
    _working = QImage();
  }
  const QImage* shown = &_committed;
  if (current) {
    // Drawn points cannot be taken back from the copy, so a new generation or a shorter stroke
    // starts again from the committed layer.
    if (_working.isNull() || currentGeneration != _workingGeneration || current->points.size() < _workingPoints) {
      _working = _committed.copy();
      _workingPoints = 0;
      _workingGeneration = currentGeneration;
    }
    if (_workingPoints < current->points.size()) {
      QPainter layer(&_working);
      layer.setRenderHint(QPainter::Antialiasing);
      layer.setClipRect(photoRect);
      // The segment to the first new point is drawn again: it joins the stroke drawn so far.
      ipPaintStrokePoints(layer, *current, view, _workingPoints);
      _workingPoints = current->points.size();
    }
    shown = &_working;
  } else {
    _working = QImage();
    _workingPoints = 0;
  }
  target.save();
  target.setOpacity(kOpacity);
  target.drawImage(QPoint(0, 0), *shown);
  target.restore();
}
