/*
 * Draws three colour histograms as overlapping filled shapes. Raw counts are smoothed per channel,
 * one common scale is taken from all three so their heights stay comparable, and the shapes are
 * blended on a separate layer that is then laid over the dark background.
 */
#include "portrait_retouch/page/painters/pr_histogram_painter.h"

#include <QImage>
#include <QPainterPath>
#include <algorithm>

namespace {

void drawChannel(QPainter& painter, QSize size, const PrSmoothedBins& bins, double scale, QColor colour) {
  const double w = size.width();
  const double h = size.height();
  QPainterPath shape;
  shape.moveTo(0, h);
  for (int i = 0; i < 256; ++i) {
    // The clamp matters for the two bins at each end: the scale ignores them, so they can exceed
    // it and are cut at full height.
    const double v = std::min(std::max(bins[static_cast<std::size_t>(i)] / scale, 0.0), 1.0);
    shape.lineTo(i / 255.0 * w, h - v * h);
  }
  shape.lineTo(w, h);
  shape.closeSubpath();
  painter.fillPath(shape, colour);
}

}  // namespace

PrSmoothedBins prSmoothHistogram(const std::array<std::uint32_t, 256>& counts) {
  PrSmoothedBins smoothed{};
  for (int i = 0; i < 256; ++i) {
    double sum = 0;
    int n = 0;
    // Dividing by the bins really visited keeps the ends from sagging: bin 0 averages bins 0..2
    // with n = 3, an inner bin uses five.
    for (int j = std::max(i - 2, 0); j <= std::min(i + 2, 255); ++j, ++n) sum += counts[static_cast<std::size_t>(j)];
    smoothed[static_cast<std::size_t>(i)] = sum / n;
  }
  return smoothed;
}

double prHistogramScale(std::initializer_list<const PrSmoothedBins*> channels) {
  // Starting at 1 keeps the later division valid for an all-zero histogram.
  double m = 1;
  for (const PrSmoothedBins* bins : channels) m = std::max(m, *std::max_element(bins->begin() + 2, bins->end() - 2));
  return m;
}

void prPaintHistogram(QPainter& painter, QSize size, const PrHistogramData& data) {
  painter.fillRect(QRect(QPoint(0, 0), size), QColor(0x11, 0x11, 0x11));
  if (size.isEmpty()) return;
  const PrSmoothedBins red = prSmoothHistogram(data.red);
  const PrSmoothedBins green = prSmoothHistogram(data.green);
  const PrSmoothedBins blue = prSmoothHistogram(data.blue);
  const double scale = prHistogramScale({&red, &green, &blue});
  // Blending on a transparent layer keeps the background's grey out of the screen mix between
  // channels.
  QImage layer(size, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    // The inner scope ends this painter before the layer is drawn.
    QPainter layerPainter(&layer);
    layerPainter.setRenderHint(QPainter::Antialiasing);
    drawChannel(layerPainter, size, red, scale, QColor(0xCC, 0x44, 0x44));
    layerPainter.setCompositionMode(QPainter::CompositionMode_Screen);
    drawChannel(layerPainter, size, green, scale, QColor(0x44, 0xBB, 0x44));
    drawChannel(layerPainter, size, blue, scale, QColor(0x44, 0x88, 0xDD));
  }
  painter.drawImage(QPoint(0, 0), layer);
}
