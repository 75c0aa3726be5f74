/*
 * Keeps the scale and offset that place the content in the viewport. A refit request is only
 * noted; the next layout with content carries it out, and until then the draw getters answer with
 * the fitted values. Manual zooms and drags switch off following the viewport, after which a
 * resize scales the view about its centre.
 */
#include "portrait_retouch/page/preview/pr_preview_viewport.h"

#include <algorithm>

namespace {

constexpr double kMinScale = 0.05;
constexpr double kMaxScale = 10.0;

// Between the two ends in whichever order they come.
double between(double value, double a, double b) { return std::min(std::max(value, std::min(a, b)), std::max(a, b)); }

}  // namespace

void PrPreviewViewport::requestRefit() {
  _refitPending = true;
  _autoFit = true;
}

QPointF PrPreviewViewport::_centred(double scale) const {
  if (!_content || !_lastViewport) return {};
  return {(_lastViewport->width() - _content->width() * scale) / 2,
          (_lastViewport->height() - _content->height() * scale) / 2};
}

QPointF PrPreviewViewport::_clamped(QPointF offset, double scale) const {
  if (!_content || !_lastViewport) return offset;
  return {between(offset.x(), 0, _lastViewport->width() - _content->width() * scale),
          between(offset.y(), 0, _lastViewport->height() - _content->height() * scale)};
}

QPointF PrPreviewViewport::drawOffset() const { return _refitPending ? _clamped(_centred(_fitScale), _fitScale) : _offset; }

void PrPreviewViewport::layout(QSizeF viewport, std::optional<QSizeF> content) {
  if (!content) return;
  _content = content;
  // The smaller ratio shows the whole content: 1600x900 in 800x600 gives min(600/900, 800/1600) =
  // 0.5. Empty content would divide by zero, so it gets 1.
  _fitScale = content->width() > 0 && content->height() > 0
                  ? std::min(viewport.height() / content->height(), viewport.width() / content->width())
                  : 1.0;
  const std::optional<QSizeF> previous = _lastViewport;
  _lastViewport = viewport;
  // The first layout counts as a changed viewport, so it fits by default. New content in an
  // unchanged viewport does not refit without a request.
  if (_refitPending || (previous != viewport && _autoFit)) {
    _scale = _fitScale;
    _offset = _clamped(_centred(_scale), _scale);
    _refitPending = false;
    _autoFit = true;
    return;
  }
  if (previous && previous != viewport && previous->width() > 0) {
    const double oldScale = _scale;
    _scale = std::clamp(_scale * viewport.width() / previous->width(), kMinScale, kMaxScale);
    // Finds the content point at the old centre and puts it at the new one. Going from 800 to 1000
    // wide at scale 1 and offset -100, point 500 was central; at scale 1.25 the offset becomes 500
    // - 625 = -125.
    const QPointF kept((viewport.width() / 2 - (previous->width() / 2 - _offset.x()) / oldScale * _scale),
                       (viewport.height() / 2 - (previous->height() / 2 - _offset.y()) / oldScale * _scale));
    _offset = _clamped(kept, _scale);
  }
}

void PrPreviewViewport::_apply(const std::optional<PreviewZoom>& zoom) {
  if (!zoom) return;
  _scale = zoom->scale;
  _offset = zoom->offset;
  _autoFit = false;
}

void PrPreviewViewport::wheelZoom(QPointF pointer, double dy) {
  if (!_content) return;
  _apply(computePreviewWheelZoom(_offset, pointer, _scale, dy, _content->width(), _content->height()));
}

void PrPreviewViewport::pinchZoom(QPointF pointer, double factor) {
  if (!_content) return;
  _apply(computePreviewPinchZoom(_offset, pointer, _scale, factor, _content->width(), _content->height()));
}

void PrPreviewViewport::panZoomUpdate(QPointF pointer, QPointF panDelta, double cumulativeScale) {
  const double dy = previewPanZoomWheelDy(panDelta);
  if (dy != 0) wheelZoom(pointer, dy);
  if (const auto step = _tracker.consumeScaleDelta(cumulativeScale)) pinchZoom(pointer, *step);
}

void PrPreviewViewport::dragPan(QPointF movement) {
  // A press without movement must not end the fit.
  if (movement.isNull()) return;
  if (_refitPending) {
    // The frame on screen was drawn fitted: the drag starts from there.
    _scale = _fitScale;
    // Read before the flag is cleared, since drawOffset gives the fitted offset only while the
    // refit is pending.
    _offset = drawOffset();
    _refitPending = false;
  }
  _autoFit = false;
  _offset = _clamped(_offset + movement, _scale);
}

void PrPreviewViewport::selectScale(double percent) {
  if (percent == 0) {
    requestRefit();
    return;
  }
  _scale = percent / 100.0;
  _autoFit = false;
  if (_content && _lastViewport) _offset = _clamped(_centred(_scale), _scale);
}
