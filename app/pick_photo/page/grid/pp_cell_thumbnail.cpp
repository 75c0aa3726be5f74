#include "pick_photo/page/grid/pp_cell_thumbnail.h"

#include <QPainter>
#include <QVariantAnimation>

#include "page/component/common/decoded_image_cache.h"

PpCellThumbnail::PpCellThumbnail(QString path, int decodeWidth, DecodedImageCache& images, QObject* parent)
    : QObject(parent), _path(std::move(path)), _decodeSize(decodeWidth, 0), _images(images),
      _fade(new QVariantAnimation(this)) {
  _fade->setDuration(kFadeInMs);
  _fade->setStartValue(0.0);
  _fade->setEndValue(1.0);
  connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _opacity = value.toDouble();
    Q_EMIT changed();
  });
  connect(&_images, &DecodedImageCache::imageReady, this, [this](const QString& ready) {
    if (_awaitsDecode && ready == _path) _ask(true);
  });
  _ask(false);
}

PpCellThumbnail::~PpCellThumbnail() = default;

void PpCellThumbnail::_ask(bool fadeIn) {
  std::optional<QImage> cached = _images.image(_path, _decodeSize);
  // A failed decode is remembered by the cache and not started again.
  _awaitsDecode = !cached && !_images.failure(_path, _decodeSize);
  if (!_awaitsDecode) _show(cached.value_or(QImage()), fadeIn);
}

void PpCellThumbnail::_show(QImage image, bool fadeIn) {
  _image = std::move(image);
  _drawn = QImage();
  _failed = _image.isNull();
  if (_failed) {
    Q_EMIT changed();
    return;
  }
  if (!_box.isEmpty()) placeIn(_box, _fit, _ratio);
  _fade->stop();
  if (!fadeIn) {
    _opacity = 1;
    Q_EMIT changed();
    return;
  }
  _opacity = 0;
  _fade->start();
}

void PpCellThumbnail::placeIn(QSize box, ImageFit fit, double devicePixelRatio) {
  _box = box;
  _fit = fit;
  _ratio = devicePixelRatio;
  if (_image.isNull()) return;
  const QRectF target = fittedRect(_image.size(), QRectF(QPointF(), QSizeF(box)), fit);
  _scaledTo((target.size() * devicePixelRatio).toSize(), devicePixelRatio);
}

const QImage* PpCellThumbnail::_scaledTo(QSize pixels, double devicePixelRatio) {
  if (pixels.width() >= _image.width() || pixels.isEmpty()) return nullptr;  // drawn at full size or enlarged
  // Scaling smoothly at every paint costs far more than the copy.
  if (_drawn.size() != pixels) {
    _drawn = _image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    _drawn.setDevicePixelRatio(devicePixelRatio);
  }
  return &_drawn;
}

void PpCellThumbnail::paint(QPainter& painter, const QRect& box, ImageFit fit, double devicePixelRatio, double zoom) {
  painter.save();
  painter.setClipRect(box, Qt::IntersectClip);
  if (_failed) {
    // The image glyph of a photo that cannot be shown, white at 50 %.
    QFont glyph = painter.font();
    glyph.setPixelSize(40);
    painter.setFont(glyph);
    painter.setPen(QColor(255, 255, 255, 128));
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("🖼"));
  } else if (!_image.isNull()) {
    painter.setOpacity(painter.opacity() * _opacity);
    const QRectF fitted = fittedRect(_image.size(), box, fit);
    const QImage* scaled = _scaledTo((fitted.size() * devicePixelRatio).toSize(), devicePixelRatio);
    if (zoom == 1 && scaled != nullptr) {
      painter.drawImage(fitted.topLeft(), *scaled);
    } else {
      const QPointF centre = QRectF(box).center();
      const QRectF grown((fitted.topLeft() - centre) * zoom + centre, fitted.size() * zoom);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(grown, _image);
    }
  }
  painter.restore();
}
