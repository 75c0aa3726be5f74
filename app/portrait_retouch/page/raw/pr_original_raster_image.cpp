/*
 * Finds the picture for the current inputs by the quickest way: the pre-loaded ones, then a RAW
 * preview on disk, and last a started _load. The first two show it within setInputs; _load does so
 * later, through _decodeOriginal. _generation rises with each new request, and a load that ends
 * with an older number is dropped. preload shares the decoding but fills only _preloaded, without
 * touching the picture shown. The coroutines check a QPointer after waiting, since the object may
 * be gone by then.
 */
#include "portrait_retouch/page/raw/pr_original_raster_image.h"

#include <QPointer>
#include <algorithm>
#include <exception>

#include "portrait_retouch/page/preview/pr_file_read.h"
#include "portrait_retouch/page/raw/pr_camera_raw_preview_cache.h"
#include "utils/drop_import_paths.h"

namespace {

// The longer side (the height of a portrait photo) limited to kMaxSide.
QImage limited(const QImage& image, bool portrait) {
  constexpr int limit = PrOriginalRasterImage::kMaxSide;
  if (image.isNull()) return image;
  // The flag picks the side, not the image's own shape: 3000×4000 becomes 1500×2000 when portrait.
  // Smaller pictures are not enlarged.
  if (portrait && image.height() > limit) return image.scaledToHeight(limit, Qt::SmoothTransformation);
  if (!portrait && image.width() > limit) return image.scaledToWidth(limit, Qt::SmoothTransformation);
  return image;
}

bool samePhoto(const PrOriginalRasterInputs& a, const PrOriginalRasterInputs& b) {
  return a.path == b.path && a.imageId == b.imageId && a.cacheDir == b.cacheDir;
}

}  // namespace

PrOriginalRasterImage::PrOriginalRasterImage(PrCameraRawPreviewCache& cache, std::shared_ptr<AppClock> clock,
                                             QObject* parent)
    : QObject(parent), _cache(cache), _work(std::move(clock)) {}

PrOriginalRasterImage::~PrOriginalRasterImage() = default;

void PrOriginalRasterImage::setInputs(PrOriginalRasterInputs inputs) {
  const bool unchanged = samePhoto(inputs, _inputs);
  _inputs = std::move(inputs);
  // After a failure the same inputs do nothing; while loading with no picture yet they start the
  // load again.
  if (unchanged && (_state != State::Loading || !_image.isNull())) return;
  // Raised ahead of the quick ways too, or an older load still running could later replace the
  // picture they show.
  ++_generation;
  if (_inputs.path.isEmpty()) {
    _image = {};
    _state = State::Loading;
    Q_EMIT changed();
    return;
  }
  if (_showPreloaded()) return;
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

bool PrOriginalRasterImage::isPreloaded(const PrOriginalRasterInputs& inputs) const {
  return std::any_of(_preloaded.begin(), _preloaded.end(),
                     [&](const Preloaded& entry) { return samePhoto(entry.inputs, inputs); });
}

bool PrOriginalRasterImage::_showPreloaded() {
  const auto found = std::find_if(_preloaded.begin(), _preloaded.end(),
                                  [&](const Preloaded& entry) { return samePhoto(entry.inputs, _inputs); });
  if (found == _preloaded.end()) return false;
  // Limited again, as the portrait flag may differ from the one it was pre-loaded with: 2000×2667
  // then becomes 1500×2000.
  _show(limited(found->image, _inputs.portrait));
  return true;
}

QCoro::Task<> PrOriginalRasterImage::preload(PrOriginalRasterInputs inputs) {
  if (inputs.path.isEmpty() || isPreloaded(inputs)) co_return;
  const QPointer<PrOriginalRasterImage> self(this);
  QImage decoded = co_await _decodeOriginal(inputs, isCameraRawPath(inputs.path), kPreloadQuality);
  // Looked up again because two preloads of one photo can run at once; the later one to finish is
  // dropped.
  if (!self || decoded.isNull() || isPreloaded(inputs)) co_return;
  _preloaded.push_front(Preloaded{inputs, limited(decoded, inputs.portrait)});
  // The oldest goes, by order of loading and not of use.
  if (_preloaded.size() > kPreloadedKept) _preloaded.pop_back();
}

// Null when the original cannot be read or decoded.
QCoro::Task<QImage> PrOriginalRasterImage::_decodeOriginal(PrOriginalRasterInputs inputs, bool raw,
                                                           std::uint8_t quality) {
  const QPointer<PrOriginalRasterImage> self(this);
  std::optional<QByteArray> bytes;
  try {
    if (raw) {
      // With an id and a folder the cache ignores this size and quality and may return 2048
      // pixels, which limited() later brings down to 2000.
      bytes = co_await _cache.decodeCached(inputs.path, kMaxSide, inputs.imageId, inputs.cacheDir, quality);
    } else {
      bytes = (co_await prReadWholeFile(inputs.path)).bytes;
    }
  } catch (const std::exception&) {
    bytes.reset();
  }
  if (!self || !bytes) co_return QImage();
  co_return co_await prDecodePicture(*bytes);
}

QCoro::Task<> PrOriginalRasterImage::_load(PrOriginalRasterInputs inputs, std::uint64_t generation, bool raw) {
  const QPointer<PrOriginalRasterImage> self(this);
  QImage decoded = co_await _decodeOriginal(inputs, raw, kQuality);
  if (!self || generation != _generation) co_return;
  if (decoded.isNull()) {
    _state = State::Failed;
    Q_EMIT changed();
    co_return;
  }
  _show(limited(decoded, inputs.portrait));
}

void PrOriginalRasterImage::_show(QImage image) {
  // Picture and state are both set before the signal, so a listener reads a matching pair.
  _image = std::move(image);
  _state = State::Shown;
  Q_EMIT changed();
}
