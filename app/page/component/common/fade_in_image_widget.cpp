/*
 * Shows one image that fades in, decoded here or by the shared cache. load() begins each decode,
 * and its result arrives in _show(), which replaces the image, drops every scaled copy and starts
 * either the fade or the error view. Painting then draws the image itself when it is not shrunk,
 * or a smooth copy kept for the current size. When drawing from levels, a stretched level fills in
 * until the thread pool returns that copy.
 */
#include "page/component/common/fade_in_image_widget.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

#include "page/component/common/decoded_image_cache.h"
#include "page/component/common/fade_in_image_decode.h"
#include "page/component/common/image_levels.h"

namespace {

// The cache's decode size of the source: a missing side as 0 (following the photo's proportions), neither
// side as the natural size.
QSize cacheDecodeSize(const FadeInImageSource& source) {
  // A width of 200 alone gives 200 × 0, while neither side gives an invalid QSize, so the two
  // cases stay distinct for the cache.
  if (!source.cacheWidth && !source.cacheHeight) return QSize();
  return QSize(source.cacheWidth.value_or(0), source.cacheHeight.value_or(0));
}

}  // namespace

std::expected<std::unique_ptr<FadeInImageWidget>, QString> FadeInImageWidget::create(FadeInImageSource source,
                                                                                    ImageFit fit,
                                                                                    ErrorBuilder errorBuilder,
                                                                                    DecodedImageCache* images) {
  // Checked before construction, because the constructor already loads the source and has no way
  // to report an error.
  if (auto checked = checkFadeInImageSource(source); !checked) return std::unexpected(checked.error());
  return std::unique_ptr<FadeInImageWidget>(
      new FadeInImageWidget(std::move(source), fit, std::move(errorBuilder), images));
}

FadeInImageWidget::FadeInImageWidget(FadeInImageSource source, ImageFit fit, ErrorBuilder errorBuilder,
                                     DecodedImageCache* images)
    : _source(std::move(source)), _fit(fit), _errorBuilder(std::move(errorBuilder)), _images(images) {
  if (_images) {
    connect(_images, &DecodedImageCache::imageReady, this, [this](const QString& path) {
      // The signal names a path but no size, so the cache is asked again for this view's own size;
      // if that is not there yet, the view goes on waiting.
      if (_awaitsDecode && _source.filePath == path) _askCache();
    });
  }
  _fade = new QVariantAnimation(this);
  _fade->setDuration(kFadeInMs);
  connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _opacity = value.toDouble();
    update();
  });
  load();
}

FadeInImageWidget::~FadeInImageWidget() = default;

std::expected<void, QString> FadeInImageWidget::setSource(FadeInImageSource source) {
  if (auto checked = checkFadeInImageSource(source); !checked) return checked;
  // Compared before the move overwrites the old source. The new one is stored even when nothing is
  // decoded, so the next comparison is made against it.
  const bool rebuild = fadeInImageNeedsRebuild(_source, source);
  _source = std::move(source);
  if (rebuild) load();
  return {};
}

void FadeInImageWidget::setFit(ImageFit fit) {
  _fit = fit;
  update();
}

// Drops the scaled copy, the levels and any scale under way, so that the next paint starts afresh
// in the new mode.
void FadeInImageWidget::setDrawnFromLevels(bool fromLevels) {
  _fromLevels = fromLevels;
  _drawn = QImage();
  _levels.reset();
  _scaling.reset();
  update();
}

bool FadeInImageWidget::showsItsSize() const {
  if (_image.isNull()) return true;
  const QSize pixels = _drawnPixels();
  // When nothing has to be shrunk no copy is awaited, so the answer is yes; otherwise the copy
  // must have exactly the current size.
  return pixels.width() >= _image.width() || pixels.isEmpty() || _drawn.size() == pixels;
}

// Counts device pixels: an image drawn 100 units wide on a screen with a pixel ratio of 2 needs
// 200.
QSize FadeInImageWidget::_drawnPixels() const {
  return (fittedRect(_image.size(), rect(), _fit).size() * devicePixelRatioF()).toSize();
}

// Bytes and decoded images outrank the path, so a source that has either must not be looked up by
// its file.
bool FadeInImageWidget::_decodesThroughCache() const {
  return _images && _source.filePath && !_source.bytes && !_source.decoded;
}

void FadeInImageWidget::load() {
  ++_decodeCount;
  _awaitsDecode = false;
  if (!_decodesThroughCache()) {
    _show(decodeFadeInImage(_source));
    return;
  }
  // The previous photo goes at once, so the view stays empty, not showing the wrong image, while
  // the cache has no answer.
  _image = QImage();
  _errorView.reset();
  update();
  _askCache();
}

void FadeInImageWidget::_askCache() {
  const QSize size = cacheDecodeSize(_source);
  // With neither an image nor a recorded failure, the view is left waiting and imageReady leads
  // back here.
  std::optional<QImage> cached = _images->image(*_source.filePath, size);
  // A failed decode is remembered by the cache and not started again: shown as the error view at once.
  _awaitsDecode = !cached && !_images->failure(*_source.filePath, size);
  if (!_awaitsDecode) _show(cached.value_or(QImage()));
}

void FadeInImageWidget::_show(QImage image) {
  _image = std::move(image);
  _drawn = QImage();
  _levels.reset();
  _scaling.reset();
  _errorView.reset();
  if (_image.isNull()) {
    // With no builder an empty label stands in, so showsError() still reports the failure.
    _errorView = _errorBuilder ? _errorBuilder() : std::make_unique<QLabel>();
    _errorView->setParent(this);
    _errorView->setGeometry(rect());
    // A child added to a widget that is already visible stays hidden until it is shown.
    _errorView->show();
    return;
  }
  _fade->stop();
  _fade->setStartValue(0.0);
  _fade->setEndValue(1.0);
  // Set before the fade starts, so the new image does not flash at the opacity the last fade ended
  // on.
  _opacity = 0;
  _fade->start();
}

void FadeInImageWidget::paintEvent(QPaintEvent*) {
  if (_image.isNull()) return;
  QPainter painter(this);
  painter.setClipRect(rect());
  painter.setOpacity(_opacity);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF target = fittedRect(_image.size(), rect(), _fit);
  const QSize pixels = _drawnPixels();
  // A 1000-pixel-wide image drawn 1200 wide takes this branch; drawn 400 wide it goes on to need a
  // scaled copy.
  if (pixels.width() >= _image.width() || pixels.isEmpty()) {
    painter.drawImage(target, _image);  // drawn at full size or enlarged: nothing to save
    return;
  }
  if (_drawn.size() != pixels && _fromLevels) {
    // A zoom step: the level, no more than twice the size, stretched for the frames until its smooth
    // scale comes back from the thread pool.
    _scaleOffThread(pixels);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, _sourceFor(pixels));
    return;
  }
  // Scaled on the UI thread, once per size; the repaints of the fade reuse the copy.
  if (_drawn.size() != pixels) {
    _drawn = _image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Makes Qt map the copy's pixels one to one to the screen: 200 pixels at a ratio of 2 cover
    // 100 units.
    _drawn.setDevicePixelRatio(devicePixelRatioF());
  }
  painter.drawImage(target.topLeft(), _drawn);
}

void FadeInImageWidget::_scaleOffThread(QSize pixels) {
  // Paints ask again at each frame until the copy arrives, so a scale already running for this
  // size is left to finish.
  if (_scaling && _scalingTo == pixels) return;
  // A newer size replaces the scale under way; its late answer goes with its watcher.
  _scaling = std::make_unique<QFutureWatcher<QImage>>();
  _scalingTo = pixels;
  QFutureWatcher<QImage>* watcher = _scaling.get();
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
    QImage scaled = watcher->result();
    _scaling.release()->deleteLater();  // not deleted inside its own signal
    // The view may have changed size since the scale began. A copy of another size is dropped, and
    // the next paint that needs one asks again, as _scaling is empty by now.
    if (scaled.size() != _drawnPixels()) return;
    _drawn = std::move(scaled);
    _drawn.setDevicePixelRatio(devicePixelRatioF());
    update();
  });
  // Set after the connection is made, so that even a scale that ends at once is reported.
  watcher->setFuture(scaleImageOffThread(_sourceFor(pixels), pixels));
}

QImage FadeInImageWidget::_sourceFor(QSize pixels) {
  if (!_fromLevels) return _image;
  if (!_levels) _levels = std::make_unique<const ImageLevels>(_image);
  return _levels->levelFor(pixels);
}

void FadeInImageWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The error view is in no layout, so it has to follow the widget's size by hand.
  if (_errorView) _errorView->setGeometry(rect());
}
