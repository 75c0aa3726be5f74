/*
 * Lays two rulers and their corner over a zoomable viewport and places them in relayout, from the
 * rectangles splitCanvasLayout computes. New inputs and resizes both lead there. A zoom or pan
 * does not: the viewport's transform goes out through the callback, and the rulers follow only
 * when the owner passes it back as lastTransform in showInputs.
 */
#include "photo_tools/page/split_canvas.h"

#include "page/component/common/zoomable_viewport.h"
#include "photo_tools/page/split_ruler.h"

namespace {

void placeOrHide(QWidget* widget, const QRectF& rect) {
  widget->setVisible(!rect.isEmpty());
  // toAlignedRect rounds outwards, so fractional edges stay covered: x 10.4 to 30.6 becomes 10 to
  // 31.
  if (!rect.isEmpty()) widget->setGeometry(rect.toAlignedRect());
}

// The key changes with the image or the viewport's size but not with the lines or the transform,
// so moving a guide keeps it the same.
QString splitFitKey(const PtSplitCanvasInputs& inputs, QSizeF viewport) {
  return QStringList{inputs.imagePath, QString::number(inputs.imageSize.width()),
                     QString::number(inputs.imageSize.height()), QString::number(viewport.width(), 'f', 1),
                     QString::number(viewport.height(), 'f', 1)}
      .join(QLatin1Char('_'));
}

}  // namespace

PtSplitCanvas::PtSplitCanvas(PtSplitPreviewCore::OnGuideDrag onDrag,
                             std::function<void(const ZoomableViewportTransform&)> onTransform, QWidget* parent)
    : QWidget(parent), _onTransform(std::move(onTransform)) {
  _viewport = new ZoomableViewport(this);
  _viewport->setPanEnabled(true);
  _core = new PtSplitPreviewCore(std::move(onDrag), _viewport);
  _viewport->setContentWidget(_core);
  connect(_viewport, &ZoomableViewport::transformChanged, this,
          [this](const ZoomableViewportTransform& transform) { _onTransform(transform); });
  // Drawn over the viewport in this order; they let the pointer through to it.
  _corner = new PtSplitRulerCorner(this);
  _top = new PtSplitRuler(Qt::Horizontal, this);
  _left = new PtSplitRuler(Qt::Vertical, this);
}

void PtSplitCanvas::setPhoto(const QImage& photo) { _core->setPhoto(photo); }

void PtSplitCanvas::showInputs(PtSplitCanvasInputs inputs) {
  _inputs = std::move(inputs);
  relayout();
}

void PtSplitCanvas::fitToViewport() { _viewport->fitToViewport(); }

void PtSplitCanvas::resizeEvent(QResizeEvent*) { relayout(); }

void PtSplitCanvas::relayout() {
  _layout = splitCanvasLayout(QSizeF(size()), _inputs.imageSize, _inputs.lastTransform);
  _viewport->setVisible(_layout.has_value());
  // A canvas or image under one pixel in either direction has no layout, and rulers left from an
  // earlier one must go.
  if (!_layout) {
    for (QWidget* part : std::initializer_list<QWidget*>{_corner, _top, _left}) part->hide();
    return;
  }
  const PtSplitCanvasLayout& layout = *_layout;
  // The fit key comes after the geometry and the content size, so the viewport already has the
  // sizes the key belongs to.
  _viewport->setGeometry(QRectF(QPointF(kSplitRulerThickness, kSplitRulerThickness), layout.viewport).toAlignedRect());
  _viewport->setContentSize(layout.display);
  _viewport->setFitKey(splitFitKey(_inputs, layout.viewport));
  _core->showContent({layout.display, _inputs.lines, _inputs.axisMode, _inputs.stripCentres, _inputs.interactive});
  placeOrHide(_corner, layout.corner);
  placeOrHide(_top, layout.topRuler);
  placeOrHide(_left, layout.leftRuler);
  const auto [across, down] = splitRulerRanges(layout, _inputs.imageSize);
  _top->showRange(_inputs.imageSize.width(), across.first, across.second);
  _left->showRange(_inputs.imageSize.height(), down.first, down.second);
}
