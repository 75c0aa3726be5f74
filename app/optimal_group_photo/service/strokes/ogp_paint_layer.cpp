/*
 * Redirects drawing into an image of its own, shifted so that canvas coordinates still fit, and
 * composites it in the destructor. The canvas must therefore outlive the layer, and nested layers
 * must close innermost first.
 */
#include "optimal_group_photo/service/strokes/ogp_paint_layer.h"

#include "optimal_group_photo/service/strokes/ogp_gaussian_blur.h"

OgpPaintLayer::OgpPaintLayer(QPainter& canvas, QRect bounds, double opacity, QPainter::CompositionMode mode)
    : _canvas(canvas),
      _bounds(bounds),
      _opacity(opacity),
      _mode(mode),
      _image(bounds.size(), QImage::Format_ARGB32_Premultiplied) {
  _image.fill(Qt::transparent);
  _painter.emplace(&_image);
  _painter->translate(-bounds.topLeft());
}

OgpPaintLayer::~OgpPaintLayer() {
  // Drawing has to end before the blur rewrites the image's pixels.
  _painter.reset();
  if (_blurSigma > 0) ogpGaussianBlur(_image, _blurSigma);
  _canvas.save();
  // Multiplied, so a canvas at 0.5 and a layer at 0.5 draw at 0.25.
  _canvas.setOpacity(_canvas.opacity() * _opacity);
  _canvas.setCompositionMode(_mode);
  _canvas.drawImage(_bounds.topLeft(), _image);
  _canvas.restore();
}
