#include "portrait_retouch/page/preview/pr_preview_widget.h"

#include <QPainter>
#include <QWheelEvent>

#include "portrait_retouch/page/preview/pr_preview_geometry.h"
#include "portrait_retouch/page/preview/pr_preview_pipeline.h"

namespace {

constexpr int kBusyMargin = 12;

}  // namespace

PrPreviewWidget::PrPreviewWidget(PrPreviewPipeline& pipeline, QWidget* parent) : QWidget(parent), _pipeline(pipeline) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&_pipeline, &PrPreviewPipeline::changed, this, &PrPreviewWidget::_onPipelineChanged);
  connect(&_pipeline, &PrPreviewPipeline::pictureChanged, this, &PrPreviewWidget::_onPipelineChanged);
}

std::optional<QSizeF> PrPreviewWidget::_contentSize() const {
  const auto& picture = _pipeline.picture();
  if (!picture || _pipeline.showOriginal()) return std::nullopt;
  const PrCropValues& crop = _pipeline.appliedCrop();
  const QSizeF size = QSizeF(picture->image.size()) / devicePixelRatioF();
  const PrTurnedContent turned = applyPrFlipRotateTransform(size, crop.flipH, crop.flipV, crop.rotation90, crop.angle);
  const auto clip = prCropClip(turned.size, crop);
  return clip ? clip->size : turned.size;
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
  const auto& picture = _pipeline.picture();
  if (const auto content = _contentSize(); content && picture) {
    const PrCropValues& crop = _pipeline.appliedCrop();
    const QSizeF size = QSizeF(picture->image.size()) / devicePixelRatioF();
    const PrTurnedContent turned = applyPrFlipRotateTransform(size, crop.flipH, crop.flipV, crop.rotation90, crop.angle);
    const auto clip = prCropClip(turned.size, crop);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(pictureRect());
    painter.translate(_viewport.drawOffset());
    painter.scale(_viewport.drawScale(), _viewport.drawScale());
    if (clip) painter.translate(-clip->origin);
    painter.setTransform(turned.transform, true);
    painter.drawImage(QRectF(QPointF(0, 0), size), picture->image);
    painter.restore();
  }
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

void PrPreviewWidget::wheelEvent(QWheelEvent* event) {
  if (!_contentSize()) return;
  // A wheel turned towards the user scrolls down, which zooms out.
  _viewport.wheelZoom(event->position(), -event->angleDelta().y());
  Q_EMIT viewChanged();
  update();
  event->accept();
}
