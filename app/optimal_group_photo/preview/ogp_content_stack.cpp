/*
 * Keeps child widgets aligned with the content as the stack is resized. Fill layers take the
 * stack's whole rectangle, while placed children remember a rectangle in content units that is
 * scaled again whenever the stack or content size changes.
 */
#include "optimal_group_photo/preview/ogp_content_stack.h"

#include <QResizeEvent>

#include <algorithm>

#include "optimal_group_photo/preview/ogp_content_paint_layer.h"

OgpContentStack::OgpContentStack(QWidget* parent) : QWidget(parent) {}

void OgpContentStack::setContentSize(QSizeF contentSize) {
  _contentSize = contentSize;
  _placeAll();
}

void OgpContentStack::addFillLayer(QWidget* layer) {
  layer->setParent(this);
  layer->setGeometry(rect());
  // Qt leaves a child added to an already visible parent hidden until it is shown.
  layer->show();
  layer->raise();
  _fillLayers.append(layer);
}

void OgpContentStack::placeInContent(QWidget* child, const QRectF& contentRect) {
  // Setting a parent hides the widget, so this runs only when the parent changes; moving a child
  // later leaves its visibility alone.
  if (child->parentWidget() != this) {
    child->setParent(this);
    child->show();
  }
  const auto found = std::ranges::find_if(_placed, [child](const Placed& placed) { return placed.child == child; });
  if (found == _placed.end()) {
    _placed.push_back({child, contentRect});
  } else {
    found->contentRect = contentRect;
  }
  _place(child, contentRect);
}

QPointF OgpContentStack::toContent(QPointF stackPoint) const {
  return stackPoint / ogpContentToWidgetScale(_contentSize, size());
}

QPointF OgpContentStack::fromContent(QPointF contentPoint) const {
  return contentPoint * ogpContentToWidgetScale(_contentSize, size());
}

void OgpContentStack::_place(QWidget* child, const QRectF& contentRect) {
  const double scale = ogpContentToWidgetScale(_contentSize, size());
  // Rounding goes outward so the whole rectangle stays covered: at scale 1.5, a span from 3 to 8
  // becomes 4.5 to 12 and is widened to 4 to 12.
  child->setGeometry(QRectF(contentRect.topLeft() * scale, contentRect.size() * scale).toAlignedRect());
}

void OgpContentStack::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (const QPointer<QWidget>& layer : _fillLayers) {
    if (layer) layer->setGeometry(rect());
  }
  _placeAll();
}

void OgpContentStack::_placeAll() {
  // Deleted children leave null pointers, which must go before _place dereferences them.
  std::erase_if(_placed, [](const Placed& placed) { return placed.child.isNull(); });
  for (const Placed& placed : _placed) _place(placed.child, placed.contentRect);
}
