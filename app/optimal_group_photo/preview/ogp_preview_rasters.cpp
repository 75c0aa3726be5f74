/*
 * Keeps three rasters up to date with the inputs: the fused preview from memory, the work layer
 * and the base layer from files. Files are loaded by a coroutine into packed bytes, and packed
 * bytes from either source are decoded on the thread pool and applied back through a watcher. Each
 * raster has a generation counter; a result is applied only if its counter still has the value it
 * had at the request. changed() follows each raster that is applied.
 */
#include "optimal_group_photo/preview/ogp_preview_rasters.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <exception>

#include "bridge_client/engine_group_photo_compose_api.h"
#include "bridge_client/engine_preview_buffer.h"

namespace {

constexpr qsizetype kHeaderBytes = 8;

// Keeps the side within 1 to 1048576, so the later cast to unsigned can't wrap: -5 becomes 1.
int targetSide(int logical) { return static_cast<int>(std::clamp<long>(std::lround(double(logical)), 1, 1048576)); }

QString contentKeyPart(const OgpPreviewDecodeInputs& inputs) {
  const QSizeF content = inputs.contentSize();
  return QString::number(std::lround(content.width())) + QLatin1Char('|') + QString::number(std::lround(content.height()));
}

}  // namespace

std::optional<QImage> ogpPackedPreviewToRaster(const QByteArray& packed) {
  std::optional<QImage> image = decodePreviewBufferIgnoringTail(packed);
  if (!image) return std::nullopt;
  return image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

OgpPackedFileLoader ogpEnginePackedFileLoader() {
  // The lambda captures nothing and takes its arguments by value, so the suspended coroutine
  // doesn't depend on the caller's variables.
  return [](QString absolutePath, int logicalWidth, int logicalHeight) -> QCoro::Task<std::optional<QByteArray>> {
    try {
      QByteArray packed = co_await EngineApi::optimalGroupPhotoLoadFusedPreviewJpegToPacked(
          absolutePath, static_cast<uint32_t>(targetSide(logicalWidth)), static_cast<uint32_t>(targetSide(logicalHeight)));
      co_return std::optional<QByteArray>(std::move(packed));
    } catch (const std::exception&) {
      // A failed load becomes an empty result, which the caller handles like any missing file
      // data.
      co_return std::nullopt;
    }
  };
}

OgpPreviewRasters::OgpPreviewRasters(OgpPackedFileLoader loader, QObject* parent)
    : QObject(parent), _loader(std::move(loader)) {}

void OgpPreviewRasters::setInputs(const OgpPreviewDecodeInputs& inputs) {
  const std::optional<OgpPreviewDecodeInputs> previous = std::exchange(_inputs, inputs);
  const bool first = !previous;
  // Comes before the file layers: it may clear the memory raster at once, and the work layer is
  // needed only while that raster is null.
  if (first || inputs.previewInputsDiffer(*previous)) _scheduleMemoryPreviewDecode();
  if (first || inputs.retouchInputsDiffer(*previous)) {
    _scheduleIntermediateWorkDecode();
    _scheduleOriginalFileDecode();
  }
}

void OgpPreviewRasters::_clear(QImage& raster, QString* key) {
  raster = QImage();
  if (key) key->clear();
}

void OgpPreviewRasters::_scheduleMemoryPreviewDecode() {
  // Raised before the buffer is checked, so a decode still running is dropped even when there is
  // no new buffer.
  ++_memoryGeneration;
  const std::optional<QByteArray>& packed = _inputs->previewPacked;
  if (!packed || packed->size() < kHeaderBytes) {
    _clear(_memory, nullptr);
    Q_EMIT changed();
    return;
  }
  _decodePackedToRaster(*packed, &_memoryGeneration, [this](QImage raster) {
    _memory = std::move(raster);
    Q_EMIT changed();
  });
}

void OgpPreviewRasters::_scheduleIntermediateWorkDecode() {
  const OgpPreviewDecodeInputs& in = *_inputs;
  const bool needed = ogpNeedRetouchComposite(in) && _memory.isNull();
  const QString path = ogpHasFusionPreview(in) ? in.displayPath : in.imagePath;
  // The epoch is part of the key because the preview file can change while its path stays the
  // same.
  const QString key = path + QLatin1Char('|') + QString::number(in.previewEpoch) + QLatin1Char('|') + contentKeyPart(in);
  _scheduleFileLayer({&_work, &_workKey, &_workGeneration}, needed, path, key);
}

void OgpPreviewRasters::_scheduleOriginalFileDecode() {
  const OgpPreviewDecodeInputs& in = *_inputs;
  const QString key = in.workBasePath + QStringLiteral("|workBase|") + contentKeyPart(in);
  _scheduleFileLayer({&_base, &_baseKey, &_baseGeneration}, ogpNeedsOriginalRaster(in), in.workBasePath, key);
}

void OgpPreviewRasters::_scheduleFileLayer(FileLayer layer, bool needed, const QString& path, const QString& key) {
  if (!needed) {
    const bool had = !layer.raster->isNull();
    _clear(*layer.raster, layer.key);
    if (had) Q_EMIT changed();
    return;
  }
  // The key is stored only together with a finished raster, so a load that failed is tried again
  // at the next scheduling.
  if (key == *layer.key && !layer.raster->isNull()) return;
  const std::uint64_t generation = ++*layer.generation;
  // The task runs on by itself; it checks that the rasters still exist after each wait.
  QCoro::Task<> loading = _loadFileLayer(layer, generation, path, key);
  Q_UNUSED(loading);
}

QCoro::Task<> OgpPreviewRasters::_loadFileLayer(FileLayer layer, std::uint64_t generation, QString path, QString key) {
  QPointer<OgpPreviewRasters> self(this);
  // Read before the wait, during which setInputs may replace the inputs.
  const int width = _inputs->logicalWidth;
  const int height = _inputs->logicalHeight;
  ++_pendingFileLoads;
  const std::optional<QByteArray> packed = co_await _loader(QFileInfo(path).absoluteFilePath(), width, height);
  // The layer's pointers lead into this object, so nothing of it may be touched before this check.
  if (!self) co_return;
  // Counted down before the next check, so overtaken and failed loads are counted off too.
  --_pendingFileLoads;
  if (*layer.generation != generation || !packed) co_return;
  _decodePackedToRaster(*packed, layer.generation, [this, layer, key](QImage raster) {
    *layer.raster = std::move(raster);
    *layer.key = key;
    Q_EMIT changed();
  });
}

void OgpPreviewRasters::_decodePackedToRaster(const QByteArray& packed, const std::uint64_t* generation,
                                              std::function<void(QImage)> apply) {
  // A request made at generation 3 is dropped if the counter stands at 4 when the decode finishes.
  const std::uint64_t requested = *generation;
  auto* watcher = new QFutureWatcher<std::optional<QImage>>(this);  // goes with the rasters
  // Connected before the future is set, so a quick finish isn't missed. The watcher is a child of
  // the rasters, so `generation` is not read after they are gone.
  connect(watcher, &QFutureWatcherBase::finished, this, [watcher, generation, requested, apply = std::move(apply)] {
    watcher->deleteLater();
    std::optional<QImage> raster = watcher->result();
    if (!raster || *generation != requested) return;  // overtaken: the raster is dropped here
    apply(std::move(*raster));
  });
  // The captured copy of the byte array keeps the data alive for the worker thread.
  watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [packed] { return ogpPackedPreviewToRaster(packed); }));
}
