/*
 * Keeps the scale and offset that map content to the viewport and changes them on layout, zoom and
 * drag. A fit is only requested by the setters; the next layout performs it. While _autoFit holds,
 * each new viewport size fits the content again, and a zoom or pan ends that. New offsets are
 * clamped for the scale they go with, so the two must be changed together. Methods that alter the
 * view return effects for the widget to carry out instead of signalling themselves.
 */
#include "page/component/common/zoomable_viewport_state.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNaturalZoomFloor = 0.05;
constexpr double kGestureDamping = 0.2;

// Accepts low above high, which std::clamp does not allow; low wins then.
double clampBetween(double value, double low, double high) { return std::max(low, std::min(value, high)); }

// The free space is negative when the content is larger than the viewport. A viewport of 100 with
// content of 300 allows -200 to 0, content of 40 allows 0 to 60, and a margin of 10 turns the
// first range into -210 to 10.
double clampAxis(double coordinate, double freeSpace, double margin) {
  return clampBetween(coordinate, std::min(freeSpace, 0.0) - margin, std::max(freeSpace, 0.0) + margin);
}

}  // namespace

double zoomableFitScale(QSizeF viewport, QSizeF content) {
  if (content.width() <= 0 || content.height() <= 0) return 1.0;
  // Tries the height first, then falls back to the width if that overflows. For 4000 × 2000 in 800
  // × 600, the height gives 0.3 and a width of 1200, so the result is 800 / 4000 = 0.2.
  double scale = viewport.height() / content.height();
  if (content.width() * scale > viewport.width()) scale = viewport.width() / content.width();
  return scale;
}

// A fit of 0.3 gives 0.05 and a fit of 0.02 gives 0.02, so the fitted view is never below its own
// floor.
double zoomableMinScale(double fitScale) { return fitScale <= 0 ? kNaturalZoomFloor : std::min(fitScale, kNaturalZoomFloor); }

QPointF zoomableCenterOffset(QSizeF viewport, QSizeF content, double scale) {
  return {(viewport.width() - content.width() * scale) / 2, (viewport.height() - content.height() * scale) / 2};
}

QPointF zoomableClampPanOffset(QPointF offset, QSizeF viewport, QSizeF content, double scale, double margin) {
  return {clampAxis(offset.x(), viewport.width() - content.width() * scale, margin),
          clampAxis(offset.y(), viewport.height() - content.height() * scale, margin)};
}

ZoomableViewportEffects& ZoomableViewportEffects::operator|=(const ZoomableViewportEffects& other) {
  changed = changed || other.changed;
  reportScale = reportScale || other.reportScale;
  panStarted = panStarted || other.panStarted;
  panEnded = panEnded || other.panEnded;
  return *this;
}

ZoomableViewportState::ZoomableViewportState(QSizeF contentSize, QVariant fitKey)
    : _contentSize(contentSize), _fitKey(std::move(fitKey)) {}

bool ZoomableViewportState::setContentSize(QSizeF contentSize) {
  if (contentSize == _contentSize) return false;
  _contentSize = contentSize;
  // With a zoom or pan in force, the size is stored but the view is not refitted.
  if (!_autoFit) return false;
  _fitPending = true;
  return true;
}

bool ZoomableViewportState::setFitKey(const QVariant& fitKey) {
  if (fitKey == _fitKey) return false;
  _fitKey = fitKey;
  _fitPending = true;
  _autoFit = true;
  // Forgetting the last report makes the next one go out even when the new photo gets the same
  // transform.
  _lastEmitted.reset();
  return true;
}

ZoomableViewportEffects ZoomableViewportState::setPanEnabled(bool enabled) {
  _panEnabled = enabled;
  // There is an end to report only if a drag was marked active.
  if (enabled || !_panActive) return {};
  _panActive = false;
  return {.changed = true, .panEnded = true};
}

void ZoomableViewportState::fit(QSizeF viewport) {
  _scale = _fitScale;
  // Uses no pan margin, since a centred fit already lies within the plain bounds.
  _offset = zoomableClampPanOffset(zoomableCenterOffset(viewport, _contentSize, _scale), viewport, _contentSize, _scale);
}

ZoomableViewportEffects ZoomableViewportState::layout(QSizeF viewportSize) {
  _fitScale = zoomableFitScale(viewportSize, _contentSize);
  const std::optional<QSizeF> previous = _viewportSize;
  // Compared by component because QSizeF's own equality is fuzzy and could miss a tiny resize.
  const bool sizeChanged =
      !previous || previous->width() != viewportSize.width() || previous->height() != viewportSize.height();
  if (sizeChanged) _viewportSize = viewportSize;

  // A pending fit wins over keeping the user's view, even at an unchanged size.
  if (_fitPending || (sizeChanged && _autoFit)) {
    fit(viewportSize);
    _fitPending = false;
    _autoFit = true;
    return {.changed = true, .reportScale = true};
  }
  if (sizeChanged && previous) {
    // The point at the old centre stays at the new centre; the zoom follows the width ratio.
    const double newScale = clampBetween(_scale * viewportSize.width() / previous->width(), minScale(), maxScale());
    const QPointF oldCentre(previous->width() / 2, previous->height() / 2);
    const QPointF newCentre(viewportSize.width() / 2, viewportSize.height() / 2);
    // Finds the content point under the old centre and puts it under the new one. Going from width
    // 800 to 400 with scale 2 and x offset -400, that point is (400 + 400) / 2 = 400; at scale 1
    // the offset becomes 200 - 400 = -200, then it is clamped.
    _offset = clampPan(newCentre - (oldCentre - _offset) / _scale * newScale, newScale);
    _scale = newScale;
    return {.changed = true, .reportScale = true};
  }
  return {};
}

void ZoomableViewportState::fitToViewport() {
  _fitPending = true;
  _autoFit = true;
}

QPointF ZoomableViewportState::clampPan(QPointF offset, double scale) const {
  return zoomableClampPanOffset(offset, _viewportSize.value_or(QSizeF()), _contentSize, scale, _panMargin);
}

double ZoomableViewportState::minScale() const {
  if (!_limits) return zoomableMinScale(_fitScale);
  // Relative limits of 1 and 4 with a fit of 0.2 allow scales from 0.2 to 0.8, and they move with
  // the fit at each layout.
  return _limits->relativeToFit ? _limits->min * _fitScale : _limits->min;
}

double ZoomableViewportState::maxScale() const {
  if (!_limits) return kZoomableMaxScale;
  return _limits->relativeToFit ? _limits->max * _fitScale : _limits->max;
}

ZoomableViewportEffects ZoomableViewportState::applyPanDelta(QPointF delta) {
  if (!_viewportSize || !_panEnabled || (delta.x() == 0 && delta.y() == 0)) return {};
  _autoFit = false;
  _offset = clampPan(_offset + delta, _scale);
  return {.changed = true, .reportScale = true};
}

ZoomableViewportEffects ZoomableViewportState::adopt(const std::optional<PreviewZoom>& zoom) {
  // No zoom result means no change, so the view also goes on following its fit.
  if (!zoom) return {};
  _scale = zoom->scale;
  _offset = clampPan(zoom->offset, _scale);
  _autoFit = false;
  return {.changed = true, .reportScale = true};
}

ZoomableViewportEffects ZoomableViewportState::applyWheelZoom(QPointF pointer, double dy) {
  if (!_viewportSize) return {};
  return adopt(computePreviewWheelZoom(_offset, pointer, _scale, dy, _contentSize.width(), _contentSize.height(),
                                       {minScale(), maxScale()}));
}

ZoomableViewportEffects ZoomableViewportState::applyPinchZoom(QPointF pointer, double factor) {
  if (!_viewportSize) return {};
  return adopt(computePreviewPinchZoom(_offset, pointer, _scale, factor, _contentSize.width(), _contentSize.height(),
                                       {minScale(), maxScale()}));
}

ZoomableViewportEffects ZoomableViewportState::gestureUpdate(QPointF focalPoint, QPointF focalDelta, double gestureScale) {
  _autoFit = false;
  ZoomableViewportEffects effects{.changed = true, .reportScale = true};
  const double step = (gestureScale - 1) * kGestureDamping + 1;
  // A plain drag passes a gesture scale of 1, which makes the step exactly 1 and leads to the pan
  // branch. One update either zooms or pans, never both.
  if (std::abs(step - 1) > 1e-6) {
    const QPointF anchor =
        clampZoomAnchorToImageRect(focalPoint, _offset, _scale, _contentSize.width(), _contentSize.height());
    const double newScale = clampBetween(_scale * step, minScale(), maxScale());
    // Keeps the content point under the anchor in place: with anchor 100, offset 0 and a scale
    // going from 1 to 1.1, the offset becomes -10 before clamping.
    _offset = clampPan(anchor - (anchor - _offset) / _scale * newScale, newScale);
    _scale = newScale;
  } else if (_panEnabled && (focalDelta.x() != 0 || focalDelta.y() != 0)) {
    // Without a pan cursor there is nothing to switch back at the end, so every moving update counts as
    // a start.
    effects.panStarted = !_panActive;
    if (_hasPanCursor) _panActive = true;
    _offset = clampPan(_offset + focalDelta, _scale);
  }
  return effects;
}

ZoomableViewportEffects ZoomableViewportState::gestureEnd() {
  if (!_panActive) return {};
  _panActive = false;
  return {.changed = true, .panEnded = true};
}

std::optional<ZoomableViewportTransform> ZoomableViewportState::transform() const {
  if (!_viewportSize) return std::nullopt;
  return ZoomableViewportTransform{_scale, _offset, _fitScale, *_viewportSize, _contentSize};
}

std::optional<ZoomableViewportTransform> ZoomableViewportState::takeTransformReport() {
  const std::optional<ZoomableViewportTransform> current = transform();
  if (!current) return std::nullopt;
  // Compared with the last report, not the last state, so small moves add up: three pans of 0.2
  // pixels are reported at the third, when the sum of 0.6 passes half a pixel. With nothing
  // reported yet, the null pointer makes the first one go out.
  if (ZoomableViewportTransform::nearEquals(&*current, _lastEmitted ? &*_lastEmitted : nullptr)) return std::nullopt;
  _lastEmitted = current;
  return current;
}
