#include "optimal_group_photo/preview/ogp_content_stack.h"

#include <QResizeEvent>

#include "optimal_group_photo/preview/ogp_content_paint_layer.h"

OgpContentStack::OgpContentStack(QWidget* parent) : QWidget(parent) {}

void OgpContentStack::setContentSize(QSizeF contentSize) {
  _contentSize = contentSize;
  for (auto it = _placed.cbegin(); it != _placed.cend(); ++it) _place(it.key(), it.value());
}

void OgpContentStack::addFillLayer(QWidget* layer) {
  layer->setParent(this);
  layer->setGeometry(rect());
  layer->show();
  layer->raise();
  _fillLayers.append(layer);
}

void OgpContentStack::placeInContent(QWidget* child, const QRectF& contentRect) {
  if (child->parentWidget() != this) {
    child->setParent(this);
    child->show();
    connect(child, &QObject::destroyed, this, [this, child] { _placed.remove(child); });
  }
  _placed.insert(child, contentRect);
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
  child->setGeometry(QRectF(contentRect.topLeft() * scale, contentRect.size() * scale).toAlignedRect());
}

void OgpContentStack::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (const QPointer<QWidget>& layer : _fillLayers) {
    if (layer) layer->setGeometry(rect());
  }
  for (auto it = _placed.cbegin(); it != _placed.cend(); ++it) _place(it.key(), it.value());
}
