/*
 * Paints the retouch preview and turns mouse, wheel and pinch input into pan and zoom. Pipeline
 * signals lead to a relayout: the source picks the rendered picture or the original, the crop
 * geometry gives the content size, and the viewport turns that into scale and offset. Painting and
 * the crop overlay both take their position from that result, so the viewport is laid out before
 * the overlay is synced. While the crop tool is active, drag, wheel and pinch leave the view
 * alone.
 */
#include "portrait_retouch/page/preview/pr_preview_widget.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include "page/component/common/image_fit.h"
#include "portrait_retouch/page/pr_crop_overlay.h"
#include "portrait_retouch/page/preview/pr_preview_geometry.h"
#include "portrait_retouch/page/preview/pr_preview_pipeline.h"
#include "portrait_retouch/page/raw/pr_original_raster_image.h"

namespace {

constexpr int kBusyMargin = 12;

}  // namespace

PrPreviewWidget::PrPreviewWidget(PrPreviewPipeline& pipeline, QWidget* parent) : QWidget(parent), _pipeline(pipeline) {
  // Promises Qt that each paint covers the whole widget, which the black fill in paintEvent does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&_pipeline, &PrPreviewPipeline::changed, this, &PrPreviewWidget::_onPipelineChanged);
  connect(&_pipeline, &PrPreviewPipeline::pictureChanged, this, &PrPreviewWidget::_onPipelineChanged);
  // Starts with empty inputs and hidden; _syncCropOverlay supplies the real ones when the crop
  // mode becomes active.
  _cropOverlay = new PrCropOverlay(QRectF(), PrCropRect{}, 0, _pipeline.events(), this);
  _cropOverlay->hide();
}

const PrCropValues& PrPreviewWidget::_shownGeometry() const {
  return _pipeline.cropMode().active() ? _pipeline.cropMode().edited() : _pipeline.appliedCrop();
}

// The flipped and rotated content, and the part of it the applied crop keeps. Without a clip the
// whole turned content is shown.
struct PrPreviewWidget::Layout {
  PrTurnedContent turned;
  std::optional<PrCropClip> clip;
};

PrPreviewWidget::Layout PrPreviewWidget::_layoutOf(QSizeF sourceSize) const {
  const PrCropValues& geometry = _shownGeometry();
  Layout layout{applyPrFlipRotateTransform(sourceSize, geometry.flipH, geometry.flipV, geometry.rotation90, geometry.angle),
                std::nullopt};
  // The clip is worked out in the turned content's coordinates, so the turn has to come first.
  if (!_pipeline.cropMode().active()) layout.clip = prCropClip(layout.turned.size, geometry);
  return layout;
}

void PrPreviewWidget::_syncCropOverlay() {
  const PrPreviewCropMode& mode = _pipeline.cropMode();
  _cropOverlay->setVisible(mode.active());
  if (!mode.active()) return;
  const PrCropValues& edited = mode.edited();
  // The picture area starts at the widget's top left corner, so pictureRect needs no conversion to
  // overlay coordinates.
  _cropOverlay->setGeometry(_pictureArea());
  _cropOverlay->setImageBox(pictureRect());
  _cropOverlay->setCropInputs(PrCropRect{edited.left, edited.top, edited.right, edited.bottom}, edited.angle);
  _cropOverlay->raise();
}

// Chooses what to draw and its size in logical pixels. An empty size means there is nothing to lay
// out or paint, and input is then ignored too.
PrPreviewWidget::Source PrPreviewWidget::_source() const {
  const double ratio = devicePixelRatioF();
  const auto& path = _pipeline.currentPath();
  const bool wantOriginal = _pipeline.showOriginal() && path && _original;
  const std::optional<PrPixelSize> known = path ? _pipeline.originalSize(*path) : std::nullopt;
  const auto& picture = _pipeline.picture();
  // Without a rendered picture the original stands in, but only once its pixel size is known and
  // the first load is no longer awaited. A wanted original of unknown size gives an empty source.
  if (!picture || (wantOriginal && !known)) {
    if (!known || _pipeline.awaitingFirstLoad() || !_original) return {};
    return {prPreviewSizeFromOriginal(static_cast<int>(known->width), static_cast<int>(known->height), ratio), true};
  }
  // The original takes the rendered picture's box, so switching between the two does not move the
  // view. A picture 3000 pixels wide at ratio 2 is laid out 1500 wide.
  return {QSizeF(picture->image.size()) / ratio, wantOriginal};
}

std::optional<QSizeF> PrPreviewWidget::_contentSize() const {
  const Source source = _source();
  if (!source.size) return std::nullopt;
  const Layout layout = _layoutOf(*source.size);
  return layout.clip ? layout.clip->size : layout.turned.size;
}

QRect PrPreviewWidget::_pictureArea() const { return rect().adjusted(0, 0, -_coveredRight, 0); }

double PrPreviewWidget::_screenPixelsPerPhotoPixel() const {
  const auto& path = _pipeline.currentPath();
  const std::optional<PrPixelSize> photo = path ? _pipeline.originalSize(*path) : std::nullopt;
  const Source source = _source();
  // Falling back to 1 keeps the division in selectScale valid while sizes are unknown.
  if (!photo || !source.size) return 1.0;
  return prScreenPixelsPerPhotoPixel(*source.size, devicePixelRatioF(), *photo);
}

double PrPreviewWidget::photoZoom() const { return _viewport.drawScale() * _screenPixelsPerPhotoPixel(); }

// Keeps the picture clear of a strip at the right: 300 covered of 1000 leaves a viewport 700 wide,
// which a fitted picture refits to.
void PrPreviewWidget::setCoveredRight(int width) {
  if (width == _coveredRight) return;
  _coveredRight = width;
  _relayout();
  update();
}

void PrPreviewWidget::setOriginal(PrOriginalRasterImage* original) {
  _original = original;
  if (_original) connect(_original, &PrOriginalRasterImage::changed, this, qOverload<>(&QWidget::update));
  // Feeds the new object its inputs at once instead of waiting for the next pipeline signal.
  _onPipelineChanged();
}

void PrPreviewWidget::_relayout() {
  _viewport.layout(QSizeF(_pictureArea().size()), _contentSize());
  _syncCropOverlay();
  Q_EMIT viewChanged();
}

void PrPreviewWidget::selectScale(int key) {
  // The key is a percentage of photo pixels, the viewport's scale one of content size. With 0.25
  // screen pixels per photo pixel, 50 becomes 200, so scale 2, and photoZoom reports 2 * 0.25 =
  // 0.5. Key 0 stays 0 and fits.
  _viewport.selectScale(key / _screenPixelsPerPhotoPixel());
  _relayout();
  update();
}

void PrPreviewWidget::fit() {
  _viewport.requestRefit();
  _relayout();
  update();
}

void PrPreviewWidget::_onPipelineChanged() {
  if (_original) {
    const auto& path = _pipeline.currentPath();
    const std::optional<PrPixelSize> known = path ? _pipeline.originalSize(*path) : std::nullopt;
    _original->setInputs(PrOriginalRasterInputs{.path = path.value_or(QString()),
                                                .imageId = _pipeline.currentImageId(),
                                                .cacheDir = _pipeline.cacheDir().value_or(QString()),
                                                .portrait = known && known->width < known->height});
  }
  if (_pipeline.refitPending()) {
    _viewport.requestRefit();
    // Hands the request over once; left set, it would undo the user's zoom at the next pipeline
    // change. The viewport keeps its own flag until there is content.
    _pipeline.refitDone();
  }
  _relayout();
  update();
}

void PrPreviewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _relayout();
}

QRectF PrPreviewWidget::pictureRect() const {
  const auto content = _contentSize();
  if (!content) return {};
  return QRectF(_viewport.drawOffset(), *content * _viewport.drawScale());
}

void PrPreviewWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (const Source source = _source(); source.size) _paintSource(painter, source);
  if (_pipeline.loadingPreview()) {
    const QString text = QString::fromUtf8(kBusyText);
    const QRect note = fontMetrics().boundingRect(text).adjusted(-8, -6, 8, 6);
    // Sits at the bottom left in widget coordinates, unaffected by pan and zoom: a note 26 high in
    // a widget 500 high starts at 500 - 12 - 26 = 462.
    const QRect placed(kBusyMargin, height() - kBusyMargin - note.height(), note.width(), note.height());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 180));
    painter.drawRoundedRect(placed, 4, 4);
    painter.setPen(Qt::white);
    painter.drawText(placed, Qt::AlignCenter, text);
  }
}

void PrPreviewWidget::_paintSource(QPainter& painter, const Source& source) {
  const QImage* image = nullptr;
  if (source.original) {
    // An original that is not in the Shown state leaves the area black.
    if (_original->state() == PrOriginalRasterImage::State::Shown) image = &_original->image();
  } else {
    image = &_pipeline.picture()->image;
  }
  if (!image || image->isNull()) return;
  const Layout layout = _layoutOf(*source.size);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Set before the transforms, while coordinates are still the widget's. It also performs the
  // crop, because parts outside the clip fall outside pictureRect.
  painter.setClipRect(pictureRect() & QRectF(_pictureArea()));
  // QPainter applies the last transform first: the source box is turned, shifted by the crop's
  // origin, scaled, then moved to the offset. Another order would misplace a cropped or rotated
  // picture.
  painter.translate(_viewport.drawOffset());
  painter.scale(_viewport.drawScale(), _viewport.drawScale());
  if (layout.clip) painter.translate(-layout.clip->origin);
  painter.setTransform(layout.turned.transform, true);
  const QRectF box(QPointF(0, 0), *source.size);
  // The file's own picture keeps its proportions in the box: neither a size read wrongly nor the previous
  // photo, kept on screen until this one is decoded, is ever stretched.
  painter.drawImage(source.original ? fittedRect(QSizeF(image->size()), box, ImageFit::Contain) : box, *image);
  painter.restore();
}

void PrPreviewWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !_contentSize() || _pipeline.cropMode().active()) return;
  _dragFrom = event->position();
}

void PrPreviewWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!_dragFrom) return;
  _viewport.dragPan(event->position() - *_dragFrom);
  // dragPan adds to the offset, so each event must pass just its own step: moving from 100 to 110
  // to 125 pans by 10, then 15.
  _dragFrom = event->position();
  Q_EMIT viewChanged();
  update();
}

void PrPreviewWidget::mouseReleaseEvent(QMouseEvent*) { _dragFrom.reset(); }

void PrPreviewWidget::wheelEvent(QWheelEvent* event) {
  if (!_contentSize() || _pipeline.cropMode().active()) return;
  // A wheel turned towards the user scrolls down, which zooms out.
  _viewport.wheelZoom(event->position(), -event->angleDelta().y());
  // Panning and zooming leave the content size alone and the overlay is hidden here, so no
  // relayout is needed.
  Q_EMIT viewChanged();
  update();
  event->accept();
}

bool PrPreviewWidget::event(QEvent* event) {
  if (event->type() != QEvent::NativeGesture) return QWidget::event(event);
  auto* gesture = static_cast<QNativeGestureEvent*>(event);
  if (!_contentSize() || _pipeline.cropMode().active()) return QWidget::event(event);
  switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
      // The product and the viewport's tracker restart together, so a new pinch does not continue
      // the previous one's scale.
      _pinchScale = 1.0;
      _viewport.panZoomStart();
      break;
    case Qt::ZoomNativeGesture:
      // Each update carries the change of scale since the one before.
      _pinchScale *= 1.0 + gesture->value();
      _viewport.panZoomUpdate(gesture->position(), QPointF(), _pinchScale);
      Q_EMIT viewChanged();
      update();
      break;
    default:
      return QWidget::event(event);
  }
  event->accept();
  return true;
}
