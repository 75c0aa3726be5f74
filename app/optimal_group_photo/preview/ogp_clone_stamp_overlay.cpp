/*
 * Turns left-button drags into retouch strokes and shows them over the committed picture. Pointer
 * positions become content coordinates and gather as live points; on release they form a stroke
 * that goes to the commit callback, while its points stay on show as the released stroke until a
 * picture holds it. New inputs arrive as a whole and are compared with the previous ones to decide
 * what to render again. Strokes are matched across the callback, the input list and the pending
 * state by their commit sequence number. The cursor and the hint are child widgets refreshed from
 * the same inputs.
 */
#include "optimal_group_photo/preview/ogp_clone_stamp_overlay.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <exception>

#include "optimal_group_photo/service/strokes/ogp_brush_stamp.h"
#include "optimal_group_photo/preview/ogp_clone_stamp_cursor_layer.h"
#include "optimal_group_photo/preview/ogp_clone_stamp_hint.h"
#include "optimal_group_photo/preview/ogp_clone_stamp_stroke_painter.h"
#include "optimal_group_photo/preview/ogp_committed_stroke_layer.h"

namespace {

// Allows a live blur about 30 renders a second.
constexpr qint64 kOgpBlurRepaintIntervalMs = 33;
constexpr int kOgpHintScreenBottomGap = 28;

// Compares identity rather than pixels, which is cheap: copies sharing their data are equal, while
// separately made images with equal pixels count as different.
bool sameImage(const QImage& a, const QImage& b) { return a.cacheKey() == b.cacheKey(); }

// Names the inputs the committed picture depends on. Changes to the tool, brush, clone source or
// view scale alone do not cause a new render.
bool strokesOrImagesChanged(const OgpCloneStampOverlayInputs& before, const OgpCloneStampOverlayInputs& after) {
  return before.retouchStrokes != after.retouchStrokes || !sameImage(before.previewImage, after.previewImage) ||
         !sameImage(before.blurSourceImage, after.blurSourceImage) ||
         !sameImage(before.eraserBaseImage, after.eraserBaseImage) || before.width != after.width ||
         before.height != after.height;
}

int strokeKindFor(OgpRetouchTool tool) {
  switch (tool) {
    case OgpRetouchTool::eraser: return kOgpStrokeKindEraser;
    case OgpRetouchTool::blur: return kOgpStrokeKindBlur;
    default: return kOgpStrokeKindCloneStamp;
  }
}

OgpRetouchImages imagesOf(const OgpCloneStampOverlayInputs& inputs) {
  return {inputs.previewImage, inputs.blurSourceImage, inputs.eraserBaseImage};
}

}  // namespace

OgpCloneStampOverlay::OgpCloneStampOverlay(QWidget* parent)
    : QWidget(parent),
      _clock([] { return QDateTime::currentMSecsSinceEpoch(); }),
      _stamps(std::make_shared<OgpBrushStampCache>()),
      _committed(new OgpCommittedStrokeLayer(_stamps, this)),
      _cursorLayer(new OgpCloneStampCursorLayer(this)),
      _hint(new OgpCloneStampHint(this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  // The layer ignores the pointer until inputs that enable it arrive.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setMouseTracking(true);
  _hint->hide();
  connect(_committed, &OgpCommittedStrokeLayer::pictureChanged, this, [this] {
    // The new picture holds the released stroke by now, so showing it further would paint it
    // twice.
    if (_releasedAwaitsPicture) dropReleasedStroke();
    refreshLiveLayer();  // a live blur softens the picture too
    Q_EMIT committedPictureChanged();
  });
  rebuildCommitted();
  loadLiveStamp();
}

OgpCloneStampOverlay::~OgpCloneStampOverlay() = default;

const QImage& OgpCloneStampOverlay::committedPicture() const { return _committed->picture(); }
std::int64_t OgpCloneStampOverlay::committedRenderGeneration() const { return _committed->generation(); }
bool OgpCloneStampOverlay::committedRenderRunning() const { return _committed->rendering(); }

void OgpCloneStampOverlay::setInputs(OgpCloneStampOverlayInputs inputs) {
  // The old inputs are kept for the comparisons below, while the helpers called from here already
  // read the new ones.
  const OgpCloneStampOverlayInputs before = std::exchange(_inputs, std::move(inputs));
  if (strokesOrImagesChanged(before, _inputs)) {
    // Protection copies last no longer than their stroke is in the list. This goes before the
    // rebuild, which hands the copies to the renderer.
    std::erase_if(_protectionCopies, [this](const auto& copy) { return !holdsStroke(copy.first); });
    // Only the latest render shows its picture, and this one holds the released stroke.
    if (!_releasedPoints.empty() && holdsStroke(_releasedSeq)) _releasedAwaitsPicture = true;
    // The eraser stroke just drawn onto the picture needs no render when the new list only adds it.
    const bool onlyAppendedEraser = _pendingEraserSeq &&
                                    _inputs.retouchStrokes.size() == before.retouchStrokes.size() + 1 &&
                                    _inputs.retouchStrokes.back().commitSeq == *_pendingEraserSeq;
    if (!onlyAppendedEraser) rebuildCommitted();
    // The exemption holds for one changed list; later changes render as usual.
    _pendingEraserSeq.reset();
  }
  // The stamp depends on radius and hardness alone. It is fetched before the live layer is
  // refreshed below, which draws with it.
  if (before.brushRadiusPx != _inputs.brushRadiusPx || before.brushHardness != _inputs.brushHardness) loadLiveStamp();
  setAttribute(Qt::WA_TransparentForMouseEvents, !_inputs.enabled);
  // Drops a stroke still being drawn; one already released is left to its commit.
  if (!_inputs.enabled) cancelStroke();
  refreshCursorLayer();
  refreshHint();
  refreshLiveLayer();
}

bool OgpCloneStampOverlay::holdsStroke(std::int64_t commitSeq) const {
  return std::ranges::any_of(_inputs.retouchStrokes,
                             [&](const OgpRetouchStroke& stroke) { return stroke.commitSeq == commitSeq; });
}

void OgpCloneStampOverlay::dropReleasedStroke() {
  _releasedPoints.clear();
  _releasedAwaitsPicture = false;
  refreshLiveLayer();
}

void OgpCloneStampOverlay::refreshLiveLayer() {
  // A stroke in progress takes precedence over the released one, and with neither the layer is
  // emptied.
  const std::vector<QPointF>& points = _livePoints.empty() ? _releasedPoints : _livePoints;
  _liveLayer = points.empty() ? OgpLiveStrokeLayer{}
                              : ogpRenderLiveStroke({_inputs.tool, imagesOf(_inputs), content(), _committed->picture(),
                                                     points, _inputs.cloneSource, _inputs.brushRadiusPx,
                                                     _inputs.brushOpacity, _liveStamp,
                                                     _inputs.eraserProtectionRegions});
  update();
}

void OgpCloneStampOverlay::rebuildCommitted() {
  _committed->rebuild({imagesOf(_inputs), content(), _inputs.retouchStrokes, _protectionCopies});
}

void OgpCloneStampOverlay::loadLiveStamp() {
  // Stamps are small beside a frame (a radius of 512 is about a million pixels) and made once per size.
  _liveStamp = _stamps->get(_inputs.brushRadiusPx, _inputs.brushHardness);
}

QPointF OgpCloneStampOverlay::toContent(QPointF widgetPoint) const {
  // A widget without a size would mean dividing by zero, so the point is returned as it is.
  // Otherwise, with content 2000 wide on a widget 500 wide, x = 100 becomes 400.
  if (width() <= 0 || height() <= 0) return widgetPoint;
  return {widgetPoint.x() * _inputs.width / width(), widgetPoint.y() * _inputs.height / height()};
}

bool OgpCloneStampOverlay::inside(QPointF point) const {
  // Written so that a NaN coordinate is outside.
  return point.x() >= 0 && point.x() <= _inputs.width && point.y() >= 0 && point.y() <= _inputs.height;
}

QPointF OgpCloneStampOverlay::clamped(QPointF point) const {
  // The argument order matters for NaN: std::max(0.0, NaN) returns its first argument, so such a
  // coordinate becomes 0.
  return {std::min(_inputs.width, std::max(0.0, point.x())), std::min(_inputs.height, std::max(0.0, point.y()))};
}

void OgpCloneStampOverlay::paintEvent(QPaintEvent* event) {
  // Written as a negated comparison so that a NaN size is refused along with zero and negative
  // ones.
  if (!(_inputs.width > 0) || !(_inputs.height > 0)) return;
  QPainter painter(this);
  painter.setClipRect(event->rect());
  // From here on drawing is in content coordinates, the same space as the stroke points.
  painter.scale(width() / _inputs.width, height() / _inputs.height);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  ogpPaintStrokeFrame(painter, content(), _committed->picture(), _liveLayer);
}

void OgpCloneStampOverlay::resizeEvent(QResizeEvent*) {
  _cursorLayer->setGeometry(rect());
  // The hint is placed from the layer's size, so it has to move with it.
  refreshHint();
}

void OgpCloneStampOverlay::mousePressEvent(QMouseEvent* event) {
  // The left button must be the only one held: a left press while the right button is down starts
  // nothing.
  if (!_inputs.enabled || event->buttons() != Qt::LeftButton) return;
  const QPointF point = clamped(toContent(event->position()));
  // Choosing a source reports the point and ends here, so such a click does not begin a stroke.
  if (_inputs.tool == OgpRetouchTool::cloneStamp &&
      ((event->modifiers() & Qt::AltModifier) || _inputs.pickSourceOnNextClick)) {
    if (inside(point) && _inputs.onSetCloneSource) _inputs.onSetCloneSource(point);
    return;
  }
  if (_inputs.tool == OgpRetouchTool::cloneStamp && !_inputs.cloneSource) return;
  if (!inside(point)) return;
  _drawing = true;
  _livePoints = {point};
  // Zero makes the first move of a blur stroke render at once, since the clock's milliseconds
  // since the epoch lie far beyond the interval.
  _lastBlurRepaintMs = 0;
  updateCursor(point);
  refreshLiveLayer();
}

void OgpCloneStampOverlay::mouseMoveEvent(QMouseEvent* event) {
  if (!_inputs.enabled) return;
  const QPointF point = toContent(event->position());
  // The cursor takes the unclamped point and the stroke the clamped one. With content 2000 wide, x
  // = 2010 hides the ring while the stroke goes on along the edge at 2000.
  updateCursor(inside(point) ? std::optional(point) : std::nullopt);
  if (!_drawing) return;
  _livePoints.push_back(clamped(point));
  refreshCursorLayer();
  if (_inputs.tool == OgpRetouchTool::blur) {
    const qint64 now = _clock();
    // The point is already stored, so skipping this render loses nothing: the next one draws the
    // whole list of points.
    if (now - _lastBlurRepaintMs < kOgpBlurRepaintIntervalMs) return;
    _lastBlurRepaintMs = now;
  }
  refreshLiveLayer();
}

void OgpCloneStampOverlay::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !_drawing) return;
  // The task is not awaited. It runs here up to its first suspension and finishes later from the
  // event loop.
  commit();
}

void OgpCloneStampOverlay::leaveEvent(QEvent*) { updateCursor(std::nullopt); }

bool OgpCloneStampOverlay::event(QEvent* event) {
  // The pointer went elsewhere in the middle of a stroke: the stroke is dropped.
  if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate) cancelStroke();
  return QWidget::event(event);
}

void OgpCloneStampOverlay::updateCursor(std::optional<QPointF> cursor) {
  _cursor = cursor;
  refreshCursorLayer();
}

void OgpCloneStampOverlay::refreshCursorLayer() {
  if (!_inputs.enabled) {
    _cursorLayer->setCursorInputs(std::nullopt);
    return;
  }
  _cursorLayer->setCursorInputs(OgpCloneStampCursorInputs{content(), _inputs.viewScale, _cursor, _livePoints,
                                                          _inputs.cloneSource, _inputs.brushRadiusPx,
                                                          _inputs.brushHardness});
}

void OgpCloneStampOverlay::refreshHint() {
  const std::optional<QString> text = ogpCloneStampHintText(_inputs);
  if (!text) {
    _hint->hide();
    return;
  }
  // Screen-sized at any zoom, its bottom 28 screen pixels above the photo's bottom.
  _hint->setText(*text);
  // Read after the text is set, since the size depends on it. On a layer of 800 × 600 a hint of
  // 200 × 36 lands at x = 300, y = 600 - 28 - 36 = 536.
  const QSize size = _hint->sizeHint();
  _hint->setGeometry((width() - size.width()) / 2, height() - kOgpHintScreenBottomGap - size.height(), size.width(),
                     size.height());
  _hint->show();
}

void OgpCloneStampOverlay::cancelStroke() {
  _drawing = false;
  // With no live points there is nothing to take off the screen, so repeated calls cost no render.
  if (_livePoints.empty()) return;
  _livePoints.clear();
  refreshCursorLayer();
  refreshLiveLayer();
}

OgpRetouchStroke OgpCloneStampOverlay::strokeFrom(const std::vector<QPointF>& points) const {
  OgpRetouchStroke stroke;
  // Points are stored flat as x, y pairs: (10, 20) and (30, 40) become 10, 20, 30, 40.
  stroke.points.reserve(points.size() * 2);
  for (const QPointF& point : points) {
    stroke.points.push_back(float(point.x()));
    stroke.points.push_back(float(point.y()));
  }
  stroke.brushRadius = _inputs.brushRadiusPx;
  if (_inputs.tool == OgpRetouchTool::cloneStamp && _inputs.cloneSource) {
    stroke.sourceX = _inputs.cloneSource->x();
    stroke.sourceY = _inputs.cloneSource->y();
  }
  stroke.opacity = _inputs.brushOpacity;
  stroke.hardness = _inputs.brushHardness;
  stroke.kind = strokeKindFor(_inputs.tool);
  // This number is how the stroke is recognised when it comes back in the input list.
  stroke.commitSeq = _inputs.nextStrokeCommitSeq;
  return stroke;
}

// Draws a finished eraser stroke straight onto the committed picture, which spares a full render.
// False means nothing was drawn, and the caller keeps the stroke visible as a released one
// instead.
bool OgpCloneStampOverlay::appendEraserStroke(const OgpRetouchStroke& stroke,
                                              const std::vector<OgpEraserProtectionRegion>& regions) {
  const OgpRetouchImages images = imagesOf(_inputs);
  if (images.cloneSource.isNull() || images.blurOrCloneSource().isNull() || images.workingBase.isNull()) return false;
  // A render in flight would replace the picture without this stroke: the next list then renders it whole.
  if (_committed->rendering()) return false;
  // QImage shares its data until written to, so painting below detaches this copy and the
  // committed picture stays as it was until it is replaced.
  QImage picture = _committed->picture();
  if (picture.isNull()) {
    // Sizes are rounded up so that a fractional edge is covered: 1999.5 gives 2000. A new QImage
    // has undefined contents, hence the transparent fill.
    picture = QImage(int(std::ceil(_inputs.width)), int(std::ceil(_inputs.height)),
                     QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
  }
  {
    // The painter lives in its own block so that it has finished with the image before the image
    // is moved away.
    QPainter painter(&picture);
    ogpPaintRetouchStroke(painter, stroke, images, _stamps->get(stroke.brushRadius, stroke.hardness), content(),
                          regions);
  }
  _committed->replacePicture(std::move(picture));
  return true;
}

QCoro::Task<> OgpCloneStampOverlay::commit() {
  // Takes the points out first, so the live stroke is over before anything below can call back
  // into the overlay.
  std::vector<QPointF> points = std::exchange(_livePoints, {});
  _drawing = false;
  refreshCursorLayer();
  const bool sourceMissing = _inputs.tool == OgpRetouchTool::cloneStamp && !_inputs.cloneSource;
  // A click without a drag commits nothing.
  if (points.size() < 2 || sourceMissing || !_inputs.onCommitStroke) {
    // Clears what the live layer still shows of the abandoned points.
    refreshLiveLayer();
    co_return;
  }
  // Built before the commit is awaited, so tool or brush changes made in the meantime do not alter
  // it.
  const OgpRetouchStroke stroke = strokeFrom(points);
  bool appended = false;
  if (stroke.kind == kOgpStrokeKindEraser) {
    // The stroke keeps the regions it was drawn with, whatever happens to them later. It is drawn onto the
    // picture before the commit, so that a list that arrives while the commit runs finds it pending.
    if (!_inputs.eraserProtectionRegions.empty()) _protectionCopies[stroke.commitSeq] = _inputs.eraserProtectionRegions;
    appended = appendEraserStroke(stroke, _inputs.eraserProtectionRegions);
    if (appended) _pendingEraserSeq = stroke.commitSeq;
  }
  if (!appended) {
    // The stroke is not in the picture yet, so its points stay on show to avoid a gap between
    // release and render.
    _releasedPoints = std::move(points);
    _releasedSeq = stroke.commitSeq;
    _releasedAwaitsPicture = false;
  }
  // The overlay can be destroyed while the commit is awaited; after the await its members are
  // reached through this pointer once it has been checked.
  const QPointer<OgpCloneStampOverlay> self(this);
  // A copy, because new inputs may replace the stored callback while it is still running.
  const auto commitStroke = _inputs.onCommitStroke;
  try {
    co_await commitStroke(stroke);
  } catch (const std::exception& error) {
    qWarning("retouch stroke not committed: %s", error.what());
    if (!self) co_return;
    self->_pendingEraserSeq.reset();
    self->dropReleasedStroke();
    // Renders from the input list again, which removes an eraser stroke already drawn onto the
    // picture but not accepted.
    self->rebuildCommitted();
    co_return;
  }
  // A commit that added nothing (no photo selected) leaves nothing to wait for.
  if (self && !self->_releasedAwaitsPicture && !self->holdsStroke(stroke.commitSeq)) self->dropReleasedStroke();
}
