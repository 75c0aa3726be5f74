// The fused previews of the detail controller: composed into memory, saved as JPEG, read back from disk, and
// each photo's work base and its size.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <stdexcept>

#include "optimal_group_photo/controller/ogp_error_text.h"
#include "optimal_group_photo/controller/ogp_detail_engine.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_project_detail_repositories.h"
#include "optimal_group_photo/data/ogp_fused_preview_eviction.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "utils/shared_completion.h"

namespace {

// Each fallback replaces its own missing dimension only: a record with width 4000 and no height
// gives 4000 by 600.
constexpr std::int64_t kOgpFallbackLogicalWidth = 800;
constexpr std::int64_t kOgpFallbackLogicalHeight = 600;

// The pair is height first, width second, and readers below rely on that order. A recorded zero
// passes through, since value_or replaces only an absent value.
OgpLogicalSize ogpRecordedLogicalSize(const OgpImageModel& image) {
  return {image.height.value_or(kOgpFallbackLogicalHeight), image.width.value_or(kOgpFallbackLogicalWidth)};
}

// The path is resolved against the current directory without asking whether the file exists. An
// empty result gives the input back.
QString ogpAbsolutePathOrSame(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  return absolute.isEmpty() ? path : absolute;
}

void ogpEnsureParentDir(const QString& path) {
  const QString parent = QFileInfo(path).absolutePath();
  if (!QFileInfo::exists(parent)) QDir().mkpath(parent);
}

}  // namespace

QString OgpProjectDetailController::workBasePathFor(const OgpImageModel& image) const {
  return ogpWorkBaseImagePath(_projectFolder(), image.id, image.path);
}

QString OgpProjectDetailController::workBaseAbsPathFor(const OgpImageModel& image) const {
  return ogpAbsolutePathOrSame(workBasePathFor(image));
}

QString OgpProjectDetailController::fusedOrOriginalPathFor(const OgpImageModel& image) const {
  return ogpPreviewDisplayPath(_projectFolder(), image.id, image.path);
}

QString OgpProjectDetailController::fusedOrOriginalAbsPathFor(const OgpImageModel& image) const {
  return ogpAbsolutePathOrSame(fusedOrOriginalPathFor(image));
}

// The size is measured once per photo and then served from the map. The image is taken by value so
// the coroutine has its own copy after suspending. A base file of 1600 by 1200 gives {1200, 1600},
// even if the record says 4000 by 3000.
QCoro::Task<OgpLogicalSize> OgpProjectDetailController::ensureWorkBaseLogical(OgpImageModel image) {
  if (const auto it = _workBaseLogicalSizes.find(image.id); it != _workBaseLogicalSizes.end()) co_return it->second;
  // The pointer turns null when the controller is destroyed during an await, so it is tested
  // before members are touched again.
  QPointer<OgpProjectDetailController> self(this);
  const QString base = workBasePathFor(image);
  std::optional<OgpLogicalSize> measured;
  if (QFileInfo::exists(base)) {
    try {
      auto reading = _deps.engine.imageDimensions(ogpAbsolutePathOrSame(base));
      const bridge::ImageDimensions size = co_await reading;
      // A size with a zero side counts as not measured and falls through to the recorded one.
      if (size.width > 0 && size.height > 0) measured = OgpLogicalSize{size.height, size.width};
    } catch (...) {
      if (self) {
        _log(QStringLiteral("OGP work base logical size(imageId=%1): %2\n")
                 .arg(image.id)
                 .arg(ogpErrorText(std::current_exception())));
      }
    }
  }
  const OgpLogicalSize size = measured.value_or(ogpRecordedLogicalSize(image));
  // The recorded fallback is cached as well, so a missing base or a failed reading is not tried
  // again while the entry stays in the map.
  if (self) _workBaseLogicalSizes[image.id] = size;
  co_return size;
}

QCoro::Task<OgpLogicalSize> OgpProjectDetailController::ensureWorkBaseLogicalForId(std::int64_t imageId) {
  if (const auto it = _workBaseLogicalSizes.find(imageId); it != _workBaseLogicalSizes.end()) co_return it->second;
  auto resolving = _resolveImage(imageId);
  const std::optional<OgpImageModel> image = co_await resolving;
  // An unknown id gets the default size, which is not cached, so a later call looks the photo up
  // again.
  if (!image) co_return OgpLogicalSize{kOgpFallbackLogicalHeight, kOgpFallbackLogicalWidth};
  co_return co_await ensureWorkBaseLogical(*image);
}

// The synchronous counterpart of ensureWorkBaseLogical: it never measures, so its answer can
// change once that coroutine has stored a size.
OgpLogicalSize OgpProjectDetailController::logicalSizeFor(const OgpImageModel& image) const {
  if (const auto it = _workBaseLogicalSizes.find(image.id); it != _workBaseLogicalSizes.end()) return it->second;
  return ogpRecordedLogicalSize(image);
}

QSizeF OgpProjectDetailController::previewContentSizeFor(const OgpImageModel& image) const {
  // The binding follows the height-first pair, while ogpPreviewContentSize takes the width first.
  const auto [height, width] = logicalSizeFor(image);
  return ogpPreviewContentSize(width, height);
}

double OgpProjectDetailController::previewShortSidePxFor(const OgpImageModel& image) const {
  const QSizeF size = previewContentSizeFor(image);
  return std::min(size.width(), size.height());
}

bool OgpProjectDetailController::imageHasFusionEdits(std::int64_t imageId) const {
  return _imagesWithReplacements.contains(imageId) || _imagesWithAiEdits.contains(imageId);
}

// No value means no composed or loaded preview is in memory; a JPEG may still exist on disk.
// Copying the QByteArray out shares its buffer and does not duplicate the pixels.
std::optional<QByteArray> OgpProjectDetailController::fusedPreviewRgbaFor(std::int64_t imageId) const {
  const auto it = _fusedPreviewRgba.find(imageId);
  if (it == _fusedPreviewRgba.end()) return std::nullopt;
  return it->second;
}

// A photo whose preview has not been bumped yet reports 0.
std::int64_t OgpProjectDetailController::fusedPreviewEpochFor(std::int64_t imageId) const {
  const auto it = _fusedPreviewEpochs.find(imageId);
  return it == _fusedPreviewEpochs.end() ? 0 : it->second;
}

// The epoch belongs to the state because the JPEG is rewritten under the same path, so the path
// alone would not show that its content changed.
OgpFusedPreviewState OgpProjectDetailController::fusedPreviewStateFor(const OgpImageModel& image) const {
  return {fusedPreviewEpochFor(image.id), fusedOrOriginalPathFor(image), fusedPreviewRgbaFor(image.id)};
}

void OgpProjectDetailController::_evictDisplayCache(const QString& path, OgpLogicalSize logical) {
  // The logical pair is height first, so second is passed as the width. Without a display cache
  // there is nothing to evict.
  if (_deps.displayCache) ogpEvictFusedPreviewFileCache(*_deps.displayCache, path, logical.second, logical.first);
}

QCoro::Task<> OgpProjectDetailController::_warmOgpPreviewBaseForSelected() {
  QPointer<OgpProjectDetailController> self(this);
  const std::optional<OgpImageModel> image = selectedImage();
  if (!image) co_return;
  // Must be read before the size is ensured, since that call fills the map. It limits the
  // notification below to the first time a size becomes known.
  const bool wasCached = _workBaseLogicalSizes.contains(image->id);
  co_await ensureWorkBaseLogical(*image);
  if (!self) co_return;
  if (!wasCached) _notify();
  const QString base = workBasePathFor(*image);
  if (!QFileInfo::exists(base)) co_return;
  try {
    co_await _deps.engine.warmPreviewBase(ogpAbsolutePathOrSame(base));
  } catch (...) {
    if (self) _log(QStringLiteral("OGP warm preview base: %1\n").arg(ogpErrorText(std::current_exception())));
  }
}

// The baked answer selects which replacement pairs are read, so it has to come first. A destroyed
// controller yields an empty list, which callers must tell apart from a photo without edits.
QCoro::Task<std::vector<OgpFusionTimelineEntry>> OgpProjectDetailController::_fusionTimelineFor(
    std::int64_t imageId) {
  QPointer<OgpProjectDetailController> self(this);
  auto asking = _imageUsesBakedFaces(imageId);
  const bool baked = co_await asking;
  if (!self) co_return {};
  auto readingPairs = _repositories->replacements.pairsForImageOrdered(imageId, baked);
  const std::vector<OgpReplacementPair> pairs = co_await readingPairs;
  if (!self) co_return {};
  auto readingEdits = _repositories->aiEdits.editsForImageOrdered(imageId);
  const std::vector<OgpAiInpaintEdit> edits = co_await readingEdits;
  co_return ogpMergeFusionTimeline(edits, pairs);
}

// With no edits left, the preview is taken out of disk, memory and the edit flags. Otherwise the
// timeline is composed over the work base, published from memory at once, and written to JPEG
// afterwards.
QCoro::Task<> OgpProjectDetailController::regenerateFusedPreviewForImage(std::int64_t imageId,
                                                                         OgpProgressCallback onProgress) {
  QPointer<OgpProjectDetailController> self(this);
  const QString jpegPath = ogpFusedPreviewPath(_projectFolder(), imageId);
  _purgeLegacyAiRetouchPreview(imageId);
  auto building = _fusionTimelineFor(imageId);
  std::vector<OgpFusionTimelineEntry> timeline = co_await building;
  // Comes before the empty test because a closed page also gives an empty timeline, and that must
  // not delete the saved JPEG.
  if (!self) co_return;
  if (timeline.empty()) {
    // A file left here would be loaded back by _hydrateFusedPreviewFromDisk, which goes by the
    // file's existence.
    if (QFileInfo::exists(jpegPath)) QFile::remove(jpegPath);
    _fusedPreviewRgba.erase(imageId);
    const OgpLogicalSize logical = co_await ensureWorkBaseLogicalForId(imageId);
    if (!self) co_return;
    _evictDisplayCache(jpegPath, logical);
    _bumpFusedPreviewEpochFor(imageId);
    auto asking = _imageUsesBakedFaces(imageId);
    const bool baked = co_await asking;
    if (!self) co_return;
    // The flags follow a new query and not the empty timeline, since rows may have been added
    // during the awaits above.
    auto readingReplaced = _repositories->replacements.imageHasReplacements(imageId, baked);
    const bool replaced = co_await readingReplaced;
    if (!self) co_return;
    auto readingRepainted = _repositories->aiEdits.imageHasEdits(imageId);
    const bool repainted = co_await readingRepainted;
    if (!self) co_return;
    if (!replaced) _imagesWithReplacements.remove(imageId);
    if (!repainted) _imagesWithAiEdits.remove(imageId);
    _notify();
    co_return;
  }
  auto resolving = _resolveImage(imageId);
  const std::optional<OgpImageModel> image = co_await resolving;
  if (!self) co_return;
  if (!image) throw std::runtime_error("图片不存在");
  const OgpLogicalSize logical = co_await ensureWorkBaseLogical(*image);
  if (!self) co_return;
  QPointer<OgpProjectDetailController> builder(this);
  // The engine calls this back while composing, when the page may be gone. Throwing ends the
  // composition instead of letting it go on without the replacement operations.
  OgpBuildReplaceOps buildOps = [builder](std::vector<OgpReplacementPair> pairs) {
    if (!builder) throw std::runtime_error("页面已关闭");
    return builder->_buildReplaceOpsForPairs(std::move(pairs));
  };
  auto composing = _deps.engine.composePreview(workBaseAbsPathFor(*image), std::move(buildOps), std::move(onProgress),
                                               _projectFolder(), std::move(timeline));
  std::optional<QByteArray> preview = co_await composing;
  // Without a composed result, the earlier preview, its epoch and its file stay as they are.
  if (!self || !preview) co_return;
  // Memory is updated first, so the new preview is available before the JPEG is encoded. The epoch
  // is bumped here and once more when the file has been written.
  _fusedPreviewRgba[imageId] = *preview;
  _bumpFusedPreviewEpochFor(imageId);
  _notify();
  // The save is not awaited here; a caller that needs the file on disk calls
  // waitFusedPreviewJpegWrite afterwards.
  _start(_scheduleFusedPreviewJpegSave(imageId, *preview, jpegPath, logical));
}

// A plain function, not a coroutine: the generation and the place in the chain are fixed at the
// call, in call order. Say save 1 is writing when 2 and 3 arrive: 2 waits for 1, finds generation
// 3 and skips its write, then 3 writes.
QCoro::Task<> OgpProjectDetailController::_scheduleFusedPreviewJpegSave(std::int64_t imageId, QByteArray rgba,
                                                                        QString jpegPath, OgpLogicalSize logical) {
  const std::int64_t generation = ++_fusedJpegSaveGenerations[imageId];
  // Null for a photo's first save, which then starts without waiting.
  std::shared_ptr<SharedCompletion> previous = _fusedJpegSaveFutures[imageId];
  auto done = std::make_shared<SharedCompletion>();
  _fusedJpegSaveFutures[imageId] = done;
  return _writeFusedPreviewJpeg(imageId, generation, std::move(rgba), std::move(jpegPath), logical,
                                std::move(previous), std::move(done));
}

QCoro::Task<> OgpProjectDetailController::_writeFusedPreviewJpeg(std::int64_t imageId, std::int64_t generation,
                                                                 QByteArray rgba, QString jpegPath,
                                                                 OgpLogicalSize logical,
                                                                 std::shared_ptr<SharedCompletion> previous,
                                                                 std::shared_ptr<SharedCompletion> done) {
  QPointer<OgpProjectDetailController> self(this);
  // Two writes of one file never overlap: this one starts once the older save has ended.
  if (previous) co_await SharedCompletion::wait(previous);
  try {
    ogpEnsureParentDir(jpegPath);
    // A newer save may have been scheduled during the wait. Its pixels would overwrite these, so
    // this write is skipped.
    if ((self && _fusedJpegSaveGenerations[imageId] == generation)) {
      co_await _deps.engine.savePreviewJpeg(jpegPath, rgba);
      // Tested again because a newer save can arrive during the write; that one then evicts and
      // bumps when its own file is done.
      if ((self && _fusedJpegSaveGenerations[imageId] == generation)) {
        _evictDisplayCache(jpegPath, logical);
        _bumpFusedPreviewEpochFor(imageId);
        _notify();
      }
    }
  } catch (...) {
    if ((self && _fusedJpegSaveGenerations[imageId] == generation)) {
      _log(QStringLiteral("OGP 预览缓存写入失败(imageId=%1, path=%2): %3")
               .arg(imageId)
               .arg(jpegPath, ogpErrorText(std::current_exception())));
    }
  }
  // Reached after a write, a skip or a failure, and also when the controller is gone. Without it
  // the next save in the chain and waitFusedPreviewJpegWrite would stay suspended.
  done->complete();
}

// Waits for the newest save known at the call, which itself follows the older ones. It returns
// normally after a failed write too, so it does not prove that the file exists.
QCoro::Task<> OgpProjectDetailController::waitFusedPreviewJpegWrite(std::int64_t imageId) {
  const auto it = _fusedJpegSaveFutures.find(imageId);
  if (it == _fusedJpegSaveFutures.end() || !it->second) co_return;
  co_await SharedCompletion::wait(it->second);
}

QCoro::Task<> OgpProjectDetailController::_hydrateFusedPreviewForSelected() {
  const std::optional<OgpImageModel> image = selectedImage();
  if (!image) co_return;
  co_await _hydrateFusedPreviewFromDisk(image->id);
}

QCoro::Task<> OgpProjectDetailController::_hydrateFusedPreviewFromDisk(std::int64_t imageId) {
  QPointer<OgpProjectDetailController> self(this);
  const QString jpegPath = ogpFusedPreviewPath(_projectFolder(), imageId);
  // A load of the same file already under way gives what a second one would.
  if (_fusedPreviewRgba.contains(imageId) || _fusedDiskLoadsInFlight.contains(imageId) || !QFileInfo::exists(jpegPath)) {
    co_return;
  }
  // No await lies between the test above and this insert, so two calls cannot both start a load.
  _fusedDiskLoadsInFlight.insert(imageId);
  co_await _loadFusedPreviewFromDisk(imageId, jpegPath);
  if (self) _fusedDiskLoadsInFlight.remove(imageId);
}

QCoro::Task<> OgpProjectDetailController::_loadFusedPreviewFromDisk(std::int64_t imageId, QString jpegPath) {
  QPointer<OgpProjectDetailController> self(this);
  auto resolving = _resolveImage(imageId);
  const std::optional<OgpImageModel> image = co_await resolving;
  if (!self || !image) co_return;
  const OgpLogicalSize logical = co_await ensureWorkBaseLogicalForId(imageId);
  if (!self) co_return;
  const std::int64_t generation = ++_fusedDiskLoadGenerations[imageId];
  // Entries cached for this path may hold an earlier content of the file.
  _evictDisplayCache(jpegPath, logical);
  try {
    // The engine takes width before height, hence second before first.
    auto loading = _deps.engine.loadPreviewJpeg(ogpAbsolutePathOrSame(jpegPath),
                                                static_cast<std::uint32_t>(logical.second),
                                                static_cast<std::uint32_t>(logical.first));
    QByteArray packed = co_await loading;
    // A preview composed while the file was being read is newer than the file, so the loaded
    // pixels are dropped.
    if (!(self && _fusedDiskLoadGenerations[imageId] == generation) || _fusedPreviewRgba.contains(imageId)) co_return;
    _fusedPreviewRgba[imageId] = std::move(packed);
    _notify();
  } catch (...) {
    if ((self && _fusedDiskLoadGenerations[imageId] == generation)) {
      _log(QStringLiteral("OGP fused 预览灌入内存失败(imageId=%1): %2\n")
               .arg(imageId)
               .arg(ogpErrorText(std::current_exception())));
    }
  }
}
