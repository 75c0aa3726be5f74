#include "pick_photo/page/grid/pp_cell_thumbnail.h"

#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include "page/component/common/decoded_image_cache.h"

namespace {

QImage smoothlyScaled(const QImage& image, QSize pixels, double devicePixelRatio) {
  QImage scaled = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  scaled.setDevicePixelRatio(devicePixelRatio);
  return scaled;
}

}  // namespace

PpCellThumbnail::PpCellThumbnail(QString path, int decodeWidth, DecodedImageCache& images, Run runScaling,
                                 QObject* parent)
    : QObject(parent), _path(std::move(path)), _decodeSize(decodeWidth, 0), _images(images),
      _runScaling(std::move(runScaling)), _fade(new QVariantAnimation(this)) {
  if (!_runScaling) _runScaling = [](std::function<QImage()> job) { return QtConcurrent::run(std::move(job)); };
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
  _scaling = false;
  _scalingTo = QSize();
  ++_scaleGeneration;  // a copy under way is of the picture before
  _failed = _image.isNull();
  _fade->stop();
  if (_failed) {
    Q_EMIT changed();
    return;
  }
  if (!fadeIn) {
    _opacity = 1;
    if (!_box.isEmpty()) placeIn(_box, _fit, _ratio);
    Q_EMIT changed();
    return;
  }
  _opacity = 0;
  _scaling = true;
  _scaleForFade();
}

void PpCellThumbnail::placeIn(QSize box, ImageFit fit, double devicePixelRatio) {
  _box = box;
  _fit = fit;
  _ratio = devicePixelRatio;
  if (_image.isNull()) return;
  const QSize pixels = _reducedPixels(_fittedSize(), devicePixelRatio);
  // A picture of which nothing shows yet (its fade not begun) is scaled away for its new box, as an arrived one.
  if (!_scaling && _opacity <= 0 && !pixels.isEmpty() && _drawn.size() != pixels) {
    _fade->stop();
    _scaling = true;
  }
  if (_scaling) return _scaleForFade();
  _scaledTo(pixels, devicePixelRatio);
}

QSizeF PpCellThumbnail::_fittedSize() const {
  return fittedRect(_image.size(), QRectF(QPointF(), QSizeF(_box)), _fit).size();
}

QSize PpCellThumbnail::_reducedPixels(QSizeF drawn, double devicePixelRatio) const {
  const QSize pixels = (drawn * devicePixelRatio).toSize();
  if (pixels.width() >= _image.width() || pixels.isEmpty()) return {};  // drawn at full size or enlarged
  return pixels;
}

const QImage* PpCellThumbnail::_scaledTo(QSize pixels, double devicePixelRatio) {
  if (pixels.isEmpty()) return nullptr;
  // Scaling smoothly at every paint costs far more than the copy.
  if (_drawn.size() != pixels) _drawn = smoothlyScaled(_image, pixels, devicePixelRatio);
  return &_drawn;
}

void PpCellThumbnail::_scaleForFade() {
  // Not placed yet, or drawn at its decoded size: nothing to wait for (a later placing scales it at once).
  const QSize pixels = _box.isEmpty() ? QSize() : _reducedPixels(_fittedSize(), _ratio);
  if (pixels.isEmpty()) {
    _scaling = false;
    _scalingTo = QSize();
    ++_scaleGeneration;
    _startFade();
    return;
  }
  if (pixels == _scalingTo) return;  // under way already
  _scaleAway(pixels);
}

QCoro::Task<> PpCellThumbnail::_scaleAway(QSize pixels) {
  QPointer<PpCellThumbnail> self(this);
  const quint64 mine = ++_scaleGeneration;
  _scalingTo = pixels;
  QFuture<QImage> scaling = _runScaling([image = _image, pixels, ratio = _ratio] { return smoothlyScaled(image, pixels, ratio); });
  // Awaited without its result: a job given up (cancelled) has none.
  co_await QFuture<void>(scaling);
  // Gone, or a newer picture or box took over.
  if (!self || mine != _scaleGeneration) co_return;
  _scalingTo = QSize();
  _scaling = false;
  if (!scaling.isCanceled() && scaling.resultCount() > 0) _drawn = scaling.result();
  _startFade();
}

void PpCellThumbnail::_startFade() {
  _opacity = 0;
  _fade->start();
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
  } else if (!_image.isNull() && !_scaling) {
    painter.setOpacity(painter.opacity() * _opacity);
    const QRectF fitted = fittedRect(_image.size(), box, fit);
    const QImage* scaled = _scaledTo(_reducedPixels(fitted.size(), devicePixelRatio), devicePixelRatio);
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
