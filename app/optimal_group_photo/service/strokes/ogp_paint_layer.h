// A layer of a stroke drawing: a transparent image over a rectangle of the canvas, drawn on in the canvas's
// own coordinates and composited back with an opacity and a blend mode when it closes.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

#include <optional>

#include "app_export.h"

class APP_EXPORT OgpPaintLayer {
 public:
  // `bounds` is in the canvas's coordinates before its transform; the layer's pixels are one per unit there.
  OgpPaintLayer(QPainter& canvas, QRect bounds, double opacity = 1,
                QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);
  ~OgpPaintLayer();
  OgpPaintLayer(const OgpPaintLayer&) = delete;
  OgpPaintLayer& operator=(const OgpPaintLayer&) = delete;

  QPainter& painter() { return *_painter; }
  // Blurs the layer's pixels with a Gaussian of this sigma before it is composited.
  void blurOnClose(double sigma) { _blurSigma = sigma; }

 private:
  QPainter& _canvas;
  QRect _bounds;
  double _opacity;
  QPainter::CompositionMode _mode;
  double _blurSigma = 0;
  QImage _image;
  std::optional<QPainter> _painter;
};
