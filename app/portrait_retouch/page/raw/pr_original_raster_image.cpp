#include "portrait_retouch/page/raw/pr_original_raster_image.h"

#include <QPointer>
#include <exception>

#include "portrait_retouch/page/preview/pr_file_read.h"
#include "portrait_retouch/page/raw/pr_camera_raw_preview_cache.h"
#include "utils/drop_import_paths.h"

namespace {

// The longer side (the height of a portrait photo) limited to kMaxSide.
QImage limited(const QImage& image, bool portrait) {
  constexpr int limit = PrOriginalRasterImage::kMaxSide;
  if (image.isNull()) return image;
  if (portrait && image.height() > limit) return image.scaledToHeight(limit, Qt::SmoothTransformation);
  if (!portrait && image.width() > limit) return image.scaledToWidth(limit, Qt::SmoothTransformation);
  return image;
}

}  // namespace

PrOriginalRasterImage::PrOriginalRasterImage(PrCameraRawPreviewCache& cache, std::shared_ptr<AppClock> clock,
                                             QObject* parent)
    : QObject(parent), _cache(cache), _work(std::move(clock)) {}

PrOriginalRasterImage::~PrOriginalRasterImage() = default;

void PrOriginalRasterImage::setInputs(PrOriginalRasterInputs inputs) {
  const bool samePhoto =
      inputs.path == _inputs.path && inputs.imageId == _inputs.imageId && inputs.cacheDir == _inputs.cacheDir;
  _inputs = std::move(inputs);
  if (samePhoto && (_state != State::Loading || !_image.isNull())) return;
  ++_generation;
  if (_inputs.path.isEmpty()) {
    _image = {};
    _state = State::Loading;
    Q_EMIT changed();
    return;
  }
  const bool raw = isCameraRawPath(_inputs.path);
  if (raw && _readCachedRaw()) return;
  if (raw) {
    _image = {};
    _state = State::Loading;
    Q_EMIT changed();
  }
  _work.start(_load(_inputs, _generation, raw));
}

bool PrOriginalRasterImage::_readCachedRaw() {
  if (!_inputs.imageId || _inputs.cacheDir.isEmpty()) return false;
  const std::optional<QByteArray> bytes = readPrRawPreviewJpegFromDiskSync(*_inputs.imageId, _inputs.cacheDir);
  if (!bytes) return false;
  const QImage decoded = QImage::fromData(*bytes);
  if (decoded.isNull()) return false;
  _show(limited(decoded, _inputs.portrait));
  return true;
}

QCoro::Task<> PrOriginalRasterImage::_load(PrOriginalRasterInputs inputs, std::uint64_t generation, bool raw) {
  const QPointer<PrOriginalRasterImage> self(this);
  std::optional<QByteArray> bytes;
  try {
    if (raw) {
      bytes = co_await _cache.decodeCached(inputs.path, kMaxSide, inputs.imageId, inputs.cacheDir, kQuality);
    } else {
      bytes = (co_await prReadWholeFile(inputs.path)).bytes;
    }
  } catch (const std::exception&) {
    bytes.reset();  // the failed look below tells the user
  }
  if (!self || generation != _generation) co_return;
  QImage decoded;
  if (bytes) decoded = co_await prDecodePicture(*bytes);
  if (!self || generation != _generation) co_return;
  if (decoded.isNull()) {
    _state = State::Failed;
    Q_EMIT changed();
    co_return;
  }
  _show(limited(decoded, inputs.portrait));
}

void PrOriginalRasterImage::_show(QImage image) {
  _image = std::move(image);
  _state = State::Shown;
  Q_EMIT changed();
}
