#include "optimal_group_photo/preview/ogp_clone_stamp_cursor_layer.h"

#include <QPaintEvent>
#include <QPainter>

OgpCloneStampCursorLayer::OgpCloneStampCursorLayer(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
}

void OgpCloneStampCursorLayer::setCursorInputs(std::optional<OgpCloneStampCursorInputs> inputs) {
  if (inputs == _inputs) return;
  _inputs = std::move(inputs);
  update();
}

void OgpCloneStampCursorLayer::paintEvent(QPaintEvent*) {
  if (!_inputs || _inputs->content.isEmpty()) return;
  QPainter painter(this);
  painter.scale(width() / _inputs->content.width(), height() / _inputs->content.height());
  ogpPaintCloneStampCursor(painter, *_inputs);
}
