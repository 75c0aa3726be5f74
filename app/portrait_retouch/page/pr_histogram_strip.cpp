/*
 * Shows the histogram clipped to rounded corners and hides itself while it has no data.
 */
#include "portrait_retouch/page/pr_histogram_strip.h"

#include <QPainter>
#include <QPainterPath>

#include "portrait_retouch/page/painters/pr_histogram_painter.h"

PrHistogramStrip::PrHistogramStrip(QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  setVisible(false);
}

void PrHistogramStrip::setData(PrHistogramPtr data) {
  // Compares pointers, not counts, so new figures must arrive in a new object to be noticed.
  if (data == _data) return;
  _data = std::move(data);
  setVisible(static_cast<bool>(_data));
  update();
}

void PrHistogramStrip::paintEvent(QPaintEvent*) {
  if (!_data) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(rect()), 4, 4);
  painter.setClipPath(rounded);
  prPaintHistogram(painter, size(), *_data);
}
