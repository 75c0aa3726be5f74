#include "portrait_retouch/page/preview/pr_preview_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "portrait_retouch/page/preview/pr_preview_geometry.h"
#include "portrait_retouch/page/preview/pr_preview_pipeline.h"
#include "portrait_retouch/page/raw/pr_original_raster_image.h"

namespace {

constexpr int kBusyMargin = 12;

}  // namespace

PrPreviewWidget::PrPreviewWidget(PrPreviewPipeline& pipeline, QWidget* parent) : QWidget(parent), _pipeline(pipeline) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&_pipeline, &PrPreviewPipeline::changed, this, &PrPreviewWidget::_onPipelineChanged);
  connect(&_pipeline, &PrPreviewPipeline::pictureChanged, this, &PrPreviewWidget::_onPipelineChanged);
}

PrPreviewWidget::Source PrPreviewWidget::_source() const {
  const double ratio = devicePixelRatioF();
  const auto& path = _pipeline.currentPath();
  const bool wantOriginal = _pipeline.showOriginal() && path && _original;
  const std::optional<PrPixelSize> known = path ? _pipeline.originalSize(*path) : std::nullopt;
  const auto& picture = _pipeline.picture();
  if (!picture || (wantOriginal && !known)) {
    if (!known || _pipeline.awaitingFirstLoad() || !_original) return {};
    return {prPreviewSizeFromOriginal(static_cast<int>(known->width), static_cast<int>(known->height), ratio), true};
  }
  return {QSizeF(picture->image.size()) / ratio, wantOriginal};
}

std::optional<QSizeF> PrPreviewWidget::_contentSize() const {
  const Source source = _source();
  if (!source.size) return std::nullopt;
  const PrCropValues& crop = _pipeline.appliedCrop();
  const PrTurnedContent turned = applyPrFlipRotateTransform(*source.size, crop.flipH, crop.flipV, crop.rotation90, crop.angle);
  const auto clip = prCropClip(turned.size, crop);
  return clip ? clip->size : turned.size;
}

void PrPreviewWidget::setOriginal(PrOriginalRasterImage* original) {
  _original = original;
  if (_original) connect(_original, &PrOriginalRasterImage::changed, this, qOverload<>(&QWidget::update));
  _onPipelineChanged();
}

void PrPreviewWidget::_relayout() {
  _viewport.layout(QSizeF(size()), _contentSize());
  Q_EMIT viewChanged();
}

void PrPreviewWidget::selectScale(int key) {
  _viewport.selectScale(key);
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
    if (_original->state() == PrOriginalRasterImage::State::Shown) image = &_original->image();
  } else {
    image = &_pipeline.picture()->image;
  }
  if (!image || image->isNull()) return;
  const PrCropValues& crop = _pipeline.appliedCrop();
  const PrTurnedContent turned = applyPrFlipRotateTransform(*source.size, crop.flipH, crop.flipV, crop.rotation90, crop.angle);
  const auto clip = prCropClip(turned.size, crop);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setClipRect(pictureRect());
  painter.translate(_viewport.drawOffset());
  painter.scale(_viewport.drawScale(), _viewport.drawScale());
  if (clip) painter.translate(-clip->origin);
  painter.setTransform(turned.transform, true);
  painter.drawImage(QRectF(QPointF(0, 0), *source.size), *image);
  painter.restore();
}

void PrPreviewWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !_contentSize()) return;
  _dragFrom = event->position();
}

void PrPreviewWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!_dragFrom) return;
  _viewport.dragPan(event->position() - *_dragFrom);
  _dragFrom = event->position();
  Q_EMIT viewChanged();
  update();
}

void PrPreviewWidget::mouseReleaseEvent(QMouseEvent*) { _dragFrom.reset(); }

void PrPreviewWidget::wheelEvent(QWheelEvent* event) {
  if (!_contentSize()) return;
  // A wheel turned towards the user scrolls down, which zooms out.
  _viewport.wheelZoom(event->position(), -event->angleDelta().y());
  Q_EMIT viewChanged();
  update();
  event->accept();
}
