/*
 * Finds a photo's matted preview in memory, then on disk, then through the engine, attaches it for
 * the page and composes it on the chosen background. A load takes a new sequence number, and its
 * later steps go on only while that number is the latest; composites are numbered separately, so a
 * new background does not cancel a load. Fresh engine results go to memory at once and to disk in
 * the background. Coroutines keep their own reference to the shared state, because the pipeline
 * can be destroyed while they wait.
 */
#include "portrait_matting/flow/pm_preview_pipeline.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>

#include "portrait_matting/service/pm_log.h"
#include "portrait_matting/data/pm_background_presets.h"
#include "portrait_matting/data/pm_edit_store.h"
#include "portrait_matting/data/pm_image_repository.h"
#include "portrait_matting/data/pm_subject_layout.h"
#include "portrait_matting/flow/pm_preview_buffer.h"
#include "portrait_matting/service/portrait_matting_service.h"

// Outlives the pipeline in its running coroutines: whether the pipeline is still there, and the cache writes.
struct PmPreviewPipeline::Shared {
  bool alive = true;
  std::vector<QCoro::Task<>> writes;
};

namespace {

}  // namespace

// The memory cache learns the current photo through a callback that holds the host's address, so
// the host has to outlive the pipeline.
PmPreviewPipeline::PmPreviewPipeline(PmPreviewPipelineDeps deps)
    : _deps(std::move(deps)),
      _shared(std::make_shared<Shared>()),
      _memory([host = &_deps.host] { return host->currentImageId(); }) {}

// Coroutines that resume later see this flag through their own reference and stop before touching
// a member.
PmPreviewPipeline::~PmPreviewPipeline() { _shared->alive = false; }

QCoro::Task<> PmPreviewPipeline::idle() {
  const std::shared_ptr<Shared> shared = _shared;
  while (!shared->writes.empty()) {
    // The task leaves the list before the wait, since the list may change meanwhile. The loop
    // looks again after each wait, so writes added in between are awaited too.
    QCoro::Task<> next = std::move(shared->writes.front());
    shared->writes.erase(shared->writes.begin());
    co_await next;
  }
}

// Reads members itself, so after a wait callers test their local `shared->alive` first; only then
// may this be called.
bool PmPreviewPipeline::isCurrentLoad(std::uint64_t sequence) const {
  return _shared->alive && _deps.host.isMounted() && sequence == _previewLoadSeq;
}

// Exact comparison works because the adjustment is stored as the very number the preview was made
// with. A preview made with 2 is not used once the photo is at 3.
bool PmPreviewPipeline::cacheIsValid(const PmImage& photo) const {
  return photo.hasPreview && photo.previewEdgeAdjust == photo.edgeAdjust;
}

std::optional<QRectF> PmPreviewPipeline::opaqueBounds(std::int64_t imageId) const {
  const auto found = _opaqueBoundsById.find(imageId);
  if (found == _opaqueBoundsById.end()) return std::nullopt;
  return found->second;
}

std::optional<QSizeF> PmPreviewPipeline::previewSize(std::int64_t imageId) const {
  const auto found = _previewSizeById.find(imageId);
  if (found == _previewSizeById.end()) return std::nullopt;
  return found->second;
}

PmCachedPreview PmPreviewPipeline::decode(QByteArray rgba, int width, int height) const {
  const qreal ratio = std::max<qreal>(_deps.host.devicePixelRatio(), 1e-6);
  // This QImage only wraps the bytes without owning them; the copy() below gives the preview
  // pixels of its own.
  QImage image(reinterpret_cast<const uchar*>(rgba.constData()), width, height, width * 4, QImage::Format_RGBA8888);
  // The display size is in logical pixels: 800 buffer pixels at a ratio of 2 show as 400. The
  // lower limit on the ratio prevents a division by zero.
  PmCachedPreview preview{.image = image.copy(),
                          .rgba = rgba,
                          .width = width,
                          .height = height,
                          .opaqueBounds = computeOpaqueBoundsNorm(rgba, width, height),
                          .displaySize = QSizeF(width / ratio, height / ratio)};
  return preview;
}

// The bounds and size recorded per photo stay after a detach or a removal from memory, so they can
// still be asked for then.
void PmPreviewPipeline::attach(const PmCachedPreview& preview, std::int64_t imageId) {
  _previewImage = preview.image;
  _previewRgba = preview.rgba;
  _previewWidth = preview.width;
  _previewHeight = preview.height;
  _opaqueBoundsById[imageId] = preview.opaqueBounds;
  _previewSizeById[imageId] = preview.displaySize;
}

void PmPreviewPipeline::storeCachedPreview(std::int64_t imageId, PmCachedPreview preview) {
  // Attaching comes first because the preview is moved into the memory cache on the next line.
  if (_deps.host.currentImageId() == imageId) attach(preview, imageId);
  _memory.put(imageId, std::move(preview));
}

void PmPreviewPipeline::detachCurrentPreview() {
  _previewImage = QImage();
  _previewRgba.clear();
  _previewWidth = 0;
  _previewHeight = 0;
  _compositeImage = QImage();
  _compositeSettings.reset();
}

void PmPreviewPipeline::disposePreviewForImage(std::int64_t imageId) { _memory.remove(imageId); }

void PmPreviewPipeline::disposeAllPreviewCaches() {
  _memory.clear();
  detachCurrentPreview();
}

// The busy flag and the photo id are set before the host is told, so the page reads the finished
// state when it redraws.
void PmPreviewPipeline::settle(std::int64_t imageId) {
  _generating = false;
  _lastPreviewImageId = imageId;
  _deps.host.previewChanged();
}

// The photo's state and the memory copy are cleared before the first wait, so whatever runs during
// the file deletion already finds no valid cache. After that wait only locals are used, which lets
// the row be updated even if the pipeline has gone.
QCoro::Task<> PmPreviewPipeline::invalidatePreviewCache(std::int64_t imageId) {
  const std::shared_ptr<Shared> shared = _shared;
  if (PmImage* photo = _deps.host.photo(imageId)) {
    photo->hasPreview = false;
    photo->previewEdgeAdjust = 0;
  }
  if (_deps.host.currentImageId() == imageId) detachCurrentPreview();
  disposePreviewForImage(imageId);
  const std::shared_ptr<PmImageRepository> images = _deps.images;
  auto deleting = PmEditStore::deletePreviewCache(_deps.projectFolder, imageId);
  co_await deleting;
  auto clearing = images->invalidatePreview(imageId);
  co_await clearing;
}

// True means the load has nothing more to do, either because the preview was applied or because a
// newer request took over. False sends the caller on to the engine.
QCoro::Task<bool> PmPreviewPipeline::tryApplyCachedPreviewForLoad(std::int64_t imageId, std::uint64_t sequence) {
  const std::shared_ptr<Shared> shared = _shared;
  const PmImage* photo = _deps.host.photo(imageId);
  if (!photo || !cacheIsValid(*photo)) co_return false;
  if (const PmCachedPreview* cached = _memory.get(imageId)) {
    if (!isCurrentLoad(sequence)) co_return true;
    attach(*cached, imageId);
    auto refreshing = refreshPreviewDisplay(imageId);
    co_await refreshing;
    if (shared->alive && isCurrentLoad(sequence)) settle(imageId);
    co_return true;
  }
  auto reading = PmEditStore::loadPreviewCache(_deps.projectFolder, imageId);
  std::optional<PmPreviewCache> file = co_await reading;
  // Tested before the missing file, so an outdated load ends here instead of starting engine work.
  if (!shared->alive || !isCurrentLoad(sequence)) co_return true;
  if (!file) co_return false;
  storeCachedPreview(imageId, decode(file->rgba, file->width, file->height));
  // storeCachedPreview attaches only the host's current photo; a load for another photo attaches
  // its preview here.
  if (_deps.host.currentImageId() != imageId) attach(*_memory.get(imageId), imageId);
  auto refreshing = refreshPreviewDisplay(imageId);
  co_await refreshing;
  if (shared->alive && isCurrentLoad(sequence)) settle(imageId);
  co_return true;
}

// Until a preview is at hand nothing the page shows is changed, so a false for a missing or
// outdated cache leaves the old photo in place. The engine is not asked for the matte here.
QCoro::Task<bool> PmPreviewPipeline::trySwitchToCachedPreview(std::int64_t imageId) {
  const std::shared_ptr<Shared> shared = _shared;
  const PmImage* photo = _deps.host.photo(imageId);
  if (!photo || !cacheIsValid(*photo) || !_deps.host.isMounted()) co_return false;
  if (!_memory.get(imageId)) {
    auto reading = PmEditStore::loadPreviewCache(_deps.projectFolder, imageId);
    std::optional<PmPreviewCache> file = co_await reading;
    if (!shared->alive || !_deps.host.isMounted() || !_deps.host.photo(imageId) || !file) co_return false;
    _memory.put(imageId, decode(file->rgba, file->width, file->height));
  }
  attach(*_memory.get(imageId), imageId);
  auto refreshing = refreshPreviewDisplay(imageId);
  co_await refreshing;
  if (!shared->alive || !_deps.host.isMounted()) co_return false;
  // The photo becomes current before settle notifies the page, so the redraw already belongs to
  // the new photo.
  _deps.host.makeCurrent(imageId);
  settle(imageId);
  co_return true;
}

QCoro::Task<> PmPreviewPipeline::loadMattingPreview(std::int64_t imageId, bool resetView, double edgeAdjust,
                                                    bool invalidateCacheFirst) {
  const std::shared_ptr<Shared> shared = _shared;
  // Raising the number makes every earlier load outdated, even one still waiting for the engine.
  const std::uint64_t sequence = ++_previewLoadSeq;
  const PmImage* photo = _deps.host.photo(imageId);
  pmLog(QStringLiteral(" 预览开始 key=%1 file=%2 edge=%3 resetScale=%4")
          .arg(sequence)
          .arg(photo ? QFileInfo(photo->path).fileName() : QString())
          .arg(edgeAdjust)
          .arg(resetView));
  if (!_deps.host.isMounted()) co_return;
  if (invalidateCacheFirst) {
    auto invalidating = invalidatePreviewCache(imageId);
    co_await invalidating;
    if (!shared->alive) co_return;
  }
  auto trying = tryApplyCachedPreviewForLoad(imageId, sequence);
  if (co_await trying) {
    pmLog(QStringLiteral(" 预览命中缓存 key=%1 imageId=%2").arg(sequence).arg(imageId));
    co_return;
  }
  if (!shared->alive || !isCurrentLoad(sequence)) co_return;
  // Without a view reset the old preview stays visible while the engine works.
  if (resetView) detachCurrentPreview();
  _generating = true;
  _deps.host.previewChanged();
  QElapsedTimer clock;
  clock.start();
  try {
    auto taking = takeFromEngine(imageId, sequence, edgeAdjust);
    co_await taking;
  } catch (const std::exception& error) {
    // The pipeline may be gone when the error arrives, so only locals are used here.
    pmLog(QStringLiteral(" 预览失败 key=%1 耗时=%2ms error=%3").arg(sequence).arg(clock.elapsed()).arg(error.what()));
  }
  // Covers a failed load and an engine result that could not be used. After a success settle has
  // already cleared the flag, and an outdated load must not clear the flag of the newer one.
  if (shared->alive && isCurrentLoad(sequence) && _generating) {
    _generating = false;
    _deps.host.previewChanged();
  }
}

QCoro::Task<> PmPreviewPipeline::takeFromEngine(std::int64_t imageId, std::uint64_t sequence, double edgeAdjust) {
  const std::shared_ptr<Shared> shared = _shared;
  PortraitMattingService& matting = _deps.matting;
  auto loading = matting.ensureModelLoaded();
  co_await loading;
  if (!shared->alive || !isCurrentLoad(sequence)) co_return;
  const PmImage* photo = _deps.host.photo(imageId);
  if (!photo) co_return;
  auto previewing = matting.portraitMattingPreview(photo->path, edgeAdjust);
  const QByteArray bytes = co_await previewing;
  if (!shared->alive || !isCurrentLoad(sequence)) co_return;
  std::optional<PmPreviewPixels> pixels = pmParsePreviewBytes(bytes);
  // Looked up again because the host's pointer is valid only until the next wait; the photo may
  // have been removed meanwhile.
  PmImage* current = _deps.host.photo(imageId);
  if (!pixels || !current) co_return;
  saveInBackground(imageId, pixels->rgba, pixels->width, pixels->height, edgeAdjust);
  current->hasPreview = true;
  // Records the adjustment the engine was given, not the photo's present one. If the photo went
  // from 2 to 5 during the wait, the preview is stored as 2 and cacheIsValid rejects it.
  current->previewEdgeAdjust = edgeAdjust;
  storeCachedPreview(imageId, decode(pixels->rgba, pixels->width, pixels->height));
  if (_deps.host.currentImageId() != imageId) attach(*_memory.get(imageId), imageId);
  auto refreshing = refreshPreviewDisplay(imageId);
  co_await refreshing;
  if (shared->alive && isCurrentLoad(sequence)) settle(imageId);
}

QCoro::Task<std::optional<PmPreviewPixels>> PmPreviewPipeline::fetchPreviewRgbaForState(std::int64_t imageId) {
  const std::shared_ptr<Shared> shared = _shared;
  const PmImage* photo = _deps.host.photo(imageId);
  if (!photo) co_return std::nullopt;
  if (cacheIsValid(*photo)) {
    if (const PmCachedPreview* cached = _memory.get(imageId)) {
      co_return PmPreviewPixels{.width = cached->width, .height = cached->height, .rgba = cached->rgba};
    }
    auto reading = PmEditStore::loadPreviewCache(_deps.projectFolder, imageId);
    std::optional<PmPreviewCache> file = co_await reading;
    if (file) {
      PmPreviewPixels pixels{.width = file->width, .height = file->height, .rgba = file->rgba};
      // The pixels read from disk are still returned when the page or pipeline has gone; only the
      // memory cache is skipped then.
      if (shared->alive && _deps.host.isMounted()) {
        storeCachedPreview(imageId, decode(pixels.rgba, pixels.width, pixels.height));
      }
      co_return pixels;
    }
    if (!shared->alive) co_return std::nullopt;
  }
  auto fetching = fetchFromEngine(imageId);
  std::optional<PmPreviewPixels> fresh = co_await fetching;
  co_return fresh;
}

// Does not use the load sequence, so a newer load does not discard this result; only the loss of
// the page or pipeline does.
QCoro::Task<std::optional<PmPreviewPixels>> PmPreviewPipeline::fetchFromEngine(std::int64_t imageId) {
  const std::shared_ptr<Shared> shared = _shared;
  if (!_deps.host.isMounted()) co_return std::nullopt;
  PortraitMattingService& matting = _deps.matting;
  auto loading = matting.ensureModelLoaded();
  co_await loading;
  const PmImage* photo = shared->alive && _deps.host.isMounted() ? _deps.host.photo(imageId) : nullptr;
  if (!photo) co_return std::nullopt;
  // Taken before the wait so that the engine call, the file and the photo's state all carry the
  // same value.
  const double edgeAdjust = photo->edgeAdjust;
  auto previewing = matting.portraitMattingPreview(photo->path, edgeAdjust);
  const QByteArray bytes = co_await previewing;
  if (!shared->alive || !_deps.host.isMounted()) co_return std::nullopt;
  std::optional<PmPreviewPixels> pixels = pmParsePreviewBytes(bytes);
  PmImage* current = _deps.host.photo(imageId);
  if (!pixels || !current) co_return pixels;  // a photo removed meanwhile leaves no cache behind
  saveInBackground(imageId, pixels->rgba, pixels->width, pixels->height, edgeAdjust);
  current->hasPreview = true;
  current->previewEdgeAdjust = edgeAdjust;
  storeCachedPreview(imageId, decode(pixels->rgba, pixels->width, pixels->height));
  if (_deps.host.currentImageId() == imageId) {
    _lastPreviewImageId = imageId;
    _deps.host.previewChanged();
  }
  co_return pixels;
}

void PmPreviewPipeline::saveInBackground(std::int64_t imageId, const QByteArray& rgba, int width, int height,
                                         double edgeAdjust) {
  // Finished writes are dropped here, which keeps the list from growing with each preview; the
  // rest stay for idle() to await.
  std::erase_if(_shared->writes, [](const QCoro::Task<>& write) { return write.isReady(); });
  const std::shared_ptr<PmImageRepository> images = _deps.images;
  const std::shared_ptr<PmEditStore> store = _deps.store;
  // The callback owns a reference to the repository, so the row can be updated after the pipeline
  // has gone.
  _shared->writes.push_back(store->savePreviewCache(
      _deps.projectFolder, imageId, rgba, width, height,
      [images, imageId, edgeAdjust] { return images->updatePreviewCacheState(imageId, true, edgeAdjust); }));
}

QCoro::Task<> PmPreviewPipeline::refreshPreviewDisplay(std::int64_t imageId) {
  const std::shared_ptr<Shared> shared = _shared;
  const PmImage* photo = _deps.host.photo(imageId);
  if (!photo || _previewRgba.isEmpty() || _previewWidth <= 0 || _previewHeight <= 0 || !_deps.host.isMounted()) {
    co_return;
  }
  const PortraitMattingBackgroundPreset& preset = pmBackgroundPresetAt(photo->backgroundIndex);
  // Raised before the transparent case returns, so a composite still being made for an earlier
  // colour is discarded when it arrives.
  const std::uint64_t sequence = ++_compositeSeq;
  if (preset.transparent || !preset.color) {
    _compositeImage = QImage();
    _compositeSettings.reset();
    _deps.host.previewChanged();
    co_return;
  }
  const qreal ratio = std::max<qreal>(_deps.host.devicePixelRatio(), 1e-6);
  // The stored offset is in logical pixels and the buffer in device pixels: at a ratio of 2, an
  // offset of 10 becomes 20.
  const bridge::SubjectPlacement placement =
      pmSubjectPlacement(PortraitMattingSubjectLayout::of(*photo), _previewWidth, _previewHeight,
                         _previewWidth / ratio, _previewHeight / ratio);
  const CompositeSettings wanted{.imageId = imageId,
                                 .backgroundIndex = photo->backgroundIndex,
                                 .offsetX = photo->subjectOffsetX,
                                 .offsetY = photo->subjectOffsetY,
                                 .scale = photo->subjectScale};
  // Composites that already match stay visible while they are made again, which avoids a flicker.
  if (_compositeSettings != wanted && !_compositeImage.isNull()) {
    // A composite of other settings would show the person where it no longer is (or on the old colour) until
    // the engine answers; the page draws the preview on the background meanwhile.
    _compositeImage = QImage();
    _compositeSettings.reset();
    _deps.host.previewChanged();
  }
  try {
    auto composing = _deps.matting.portraitMattingCompositePreviewFromRgba(
        _previewRgba, std::uint32_t(_previewWidth), std::uint32_t(_previewHeight), pmBackgroundApiParams(preset),
        placement);
    const QByteArray bytes = co_await composing;
    // The local flag is read first, as the sequence is a member. A change of place or colour
    // during the wait has raised the sequence if it started another refresh, and this result is
    // dropped.
    if (!shared->alive || sequence != _compositeSeq || !_deps.host.isMounted()) co_return;
    const std::optional<PmPreviewPixels> pixels = pmParsePreviewBytes(bytes);
    if (!pixels) co_return;
    _compositeImage = decode(pixels->rgba, pixels->width, pixels->height).image;
    _compositeSettings = wanted;
    _deps.host.previewChanged();
  } catch (const std::exception& error) {
    // A failed composite does not reach the caller, so a load or switch still completes with the
    // plain matted preview.
    pmLog(QStringLiteral(" 预览背景合成失败: %1").arg(error.what()));
  }
}
