/*
 * Runs a supplied paint function in content units by scaling the painter to the widget's size, and
 * repaints when the function or the content size changes.
 */
#include "optimal_group_photo/preview/ogp_content_paint_layer.h"

OgpContentPaintLayer::OgpContentPaintLayer(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
}

void OgpContentPaintLayer::setContentSize(QSizeF contentSize) {
  if (_contentSize == contentSize) return;
  _contentSize = contentSize;
  update();
}

void OgpContentPaintLayer::setPaint(Paint paint) {
  _paint = std::move(paint);
  update();
}

void OgpContentPaintLayer::paintEvent(QPaintEvent*) {
  // An empty content size would make the scale below divide by zero.
  if (!_paint || _contentSize.isEmpty()) return;
  QPainter painter(this);
  painter.scale(width() / _contentSize.width(), height() / _contentSize.height());
  _paint(painter, _contentSize);
}

double ogpContentToWidgetScale(QSizeF contentSize, QSize widgetSize) {
  // Only the widths set this factor: content 400 wide on a widget 800 wide gives 2.
  return contentSize.width() > 0 ? widgetSize.width() / contentSize.width() : 1.0;
}
