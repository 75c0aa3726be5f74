// The retouch tools of the detail page: the active tool and brush, each photo's strokes loaded once and saved
// 350 ms after the last change, eraser protection regions, and the clearing of a photo's retouch state.
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>

#include "data/app_database.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_project_detail_repositories.h"
#include "optimal_group_photo/data/ogp_blend_seq.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "utils/clamp_between.h"
#include "utils/shared_completion.h"
#include "utils/view_util.h"
#include "service/error_format.h"

namespace {

// Holds the retouch state of the detail page in memory, per photo, and writes strokes to disk
// behind it. A committed stroke waits until the photo's saved strokes and edit history are loaded,
// gets a sequence number, joins the list and the history, and starts the save timer. The timer's
// save writes a copy on a pool thread, while a closed page writes at once on the calling thread.
// Each write carries a generation number that decides which of several saves counts. Coroutines
// that go on using the controller after a wait test a work ticket first.
constexpr double kOgpMinBrushRadiusPx = 2;
constexpr double kOgpMaxBrushRadiusPx = 512;
constexpr double kOgpMinBrushRadiusRatio = 0.001;
// For a short side of 1000 px the ratio cap allows 120 px, well below the 512 px cap, while the
// ratio floor of 1 px is lifted to 2 px by the pixel floor.
constexpr double kOgpMaxBrushRadiusRatio = 0.12;

// Both limits are exclusive: hardness 0.6 or opacity 0.85 exactly does not count.
bool ogpBrushIsHardAndOpaque(double hardness, double opacity) { return hardness > 0.6 && opacity > 0.85; }

QString ogpLegacyRetouchPreviewPath(const QString& projectFolder, std::int64_t imageId) {
  return projectFolder + QStringLiteral("/.ogp_preview/retouch_%1.jpg").arg(imageId);
}

}  // namespace

void OgpProjectDetailController::setRetouchTool(OgpRetouchTool tool) {
  if (tool == OgpRetouchTool::aiInpaint && !_aiInpaintEnabled()) return;
  if (tool == _retouchTool) return;
  const OgpRetouchTool old = _retouchTool;
  _retouchTool = tool;
  // The source point belongs to the clone stamp and does not survive a change to another tool.
  if (tool != OgpRetouchTool::cloneStamp) _cloneStampSource.reset();
  // Leaving the eraser drops the protection regions of all photos, not just the selected one.
  if (old == OgpRetouchTool::eraser) {
    _eraserProtectionShape.reset();
    _eraserProtectionRegions.clear();
  }
  // Only a hard, opaque brush is replaced. From 0.9 hardness and 1.0 opacity, blur gives 0.35 and
  // 0.5; going on to the eraser then keeps those values, because 0.35 no longer passes the test.
  if (ogpBrushIsHardAndOpaque(_brushHardness, _brushOpacity)) {
    if (tool == OgpRetouchTool::blur) {
      _brushHardness = 0.35;
      _brushOpacity = 0.5;
    } else if (tool == OgpRetouchTool::eraser) {
      _brushHardness = 0.25;
      _brushOpacity = 0.55;
    }
  }
  _notify();
}

// The values are stored as given; the radius meets its pixel limits later, in
// cloneStampBrushRadiusFor.
void OgpProjectDetailController::setBrush(double radiusRatio, double opacity, double hardness) {
  _cloneBrushRadiusRatio = radiusRatio;
  _brushOpacity = opacity;
  _brushHardness = hardness;
  _notify();
}

void OgpProjectDetailController::setCloneStampSource(std::optional<QPointF> source) {
  _cloneStampSource = source;
  _notify();
}

double OgpProjectDetailController::cloneStampBrushRadiusFor(const OgpImageModel& image) const {
  return value_bounds::clampBetween(previewShortSidePxFor(image) * _cloneBrushRadiusRatio, kOgpMinBrushRadiusPx,
                                    kOgpMaxBrushRadiusPx);
}

void OgpProjectDetailController::adjustCloneStampBrushRadiusPx(double delta) {
  const std::optional<OgpImageModel> image = selectedImage();
  if (!image) return;
  const double shortSide = previewShortSidePxFor(*image);
  // Guards the division below, which turns the radius back into a ratio.
  if (shortSide <= 0) return;
  const double radius = value_bounds::clampBetween(cloneStampBrushRadiusFor(*image) + delta, kOgpMinBrushRadiusPx,
                                                   kOgpMaxBrushRadiusPx);
  // With a 1000 px side and a 50 px brush, +10 stores 0.06. A step of +100 reaches 150 px, but
  // 0.15 is cut to 0.12, so the brush ends at 120 px.
  _cloneBrushRadiusRatio =
      value_bounds::clampBetween(radius / shortSide, kOgpMinBrushRadiusRatio, kOgpMaxBrushRadiusRatio);
  _notify();
}

// Returns a copy of what is in memory and starts no load; callers that need the saved strokes
// await ensureCloneStampStrokesLoaded first.
std::vector<OgpRetouchStroke> OgpProjectDetailController::cloneStampStrokesFor(std::int64_t imageId) const {
  const auto it = _cloneStampStrokes.find(imageId);
  return it == _cloneStampStrokes.end() ? std::vector<OgpRetouchStroke>{} : it->second;
}

void OgpProjectDetailController::_setStrokes(std::int64_t imageId, std::vector<OgpRetouchStroke> strokes) {
  _cloneStampStrokes[imageId] = std::move(strokes);
}

// Callers that ask while a load is running wait on the same completion, so the file is read once
// for them all.
QCoro::Task<> OgpProjectDetailController::ensureCloneStampStrokesLoaded(std::int64_t imageId) {
  if (_strokesLoadedImageIds.contains(imageId)) co_return;
  std::shared_ptr<SharedCompletion> loading = _strokesLoading[imageId];
  if (!loading) {
    loading = std::make_shared<SharedCompletion>();
    // Registered before the load starts, because a QCoro task runs at once up to its first
    // suspension and may already remove this entry when it ends.
    _strokesLoading[imageId] = loading;
    _start(_loadStrokesOnce(imageId, loading));
  }
  co_await SharedCompletion::wait(loading);
}

QCoro::Task<> OgpProjectDetailController::_loadStrokesOnce(std::int64_t imageId,
                                                           std::shared_ptr<SharedCompletion> done) {
  const WorkTicket self = _work.ticket();
  std::exception_ptr failure;
  try {
    if (!_strokesLoadedImageIds.contains(imageId)) {
      const QString path = ogpRetouchStrokesPath(_projectFolder(), imageId);
      QFuture<std::vector<OgpRetouchStroke>> reading =
          QtConcurrent::run(QThreadPool::globalInstance(), [path] { return ogpLoadCloneStampStrokes(path); });
      std::vector<OgpRetouchStroke> strokes = co_await reading;
      // A list changed while the file was read is newer than the file.
      if (self && !_strokesLoadedImageIds.contains(imageId)) {
        _cloneStampStrokes[imageId] = std::move(strokes);
        _strokesLoadedImageIds.insert(imageId);
        _notify();
      }
    }
  } catch (...) {
    // Kept instead of rethrown, so that the cleanup and the completion below also run after a
    // failed read.
    failure = std::current_exception();
  }
  // The entry goes before the waiters are released. After a failure the photo is not marked as
  // loaded either, so the next request reads the file again.
  if (self && _strokesLoading[imageId] == done) _strokesLoading.erase(imageId);
  // Completed even when the page has closed, or the waiters would hang.
  done->complete(failure);
}

bool OgpProjectDetailController::hasRetouchEditsFor(std::int64_t imageId) const {
  // A list in memory decides, even an empty one whose file still exists. The file's mere existence
  // counts only for a photo not loaded yet.
  if (const auto it = _cloneStampStrokes.find(imageId); it != _cloneStampStrokes.end()) return !it->second.empty();
  if (_strokesLoadedImageIds.contains(imageId)) return false;
  return QFileInfo::exists(ogpRetouchStrokesPath(_projectFolder(), imageId));
}

std::int64_t OgpProjectDetailController::nextStrokeCommitSeq(std::int64_t imageId) const {
  const auto it = _cloneStampStrokes.find(imageId);
  // With strokes numbered 3 and 7 in memory the answer is 8; without a list it is 1.
  return (it == _cloneStampStrokes.end() ? 0 : ogpMaxStrokeCommitSeq(it->second)) + 1;
}

QCoro::Task<std::int64_t> OgpProjectDetailController::_allocateEditSeqForImage(std::int64_t imageId) {
  const WorkTicket self = _work.ticket();
  co_await ensureCloneStampStrokesLoaded(imageId);
  if (!self) throw std::runtime_error("页面已关闭");
  const std::int64_t strokesMax = ogpMaxStrokeCommitSeq(cloneStampStrokesFor(imageId));
  auto allocating = _deps.database.runWrite(
      [imageId](SqliteConnection& db) { return ogpAllocateBlendSeqForImage(db, imageId); });
  const std::int64_t blendSeq = co_await allocating;
  // Strokes live in a file and the blend sequence in the database, so the larger number wins:
  // strokes up to 7 and a database value of 5 give 8, a value of 12 gives 12.
  co_return std::max(strokesMax + 1, blendSeq);
}

QCoro::Task<> OgpProjectDetailController::commitCloneStampStroke(OgpRetouchStroke stroke) {
  const WorkTicket self = _work.ticket();
  const std::optional<OgpImageModel> image = selectedImage();
  if (!image) co_return;
  // The id is fixed before the first wait, so selecting another photo meanwhile does not redirect
  // the stroke.
  const std::int64_t imageId = image->id;
  // Without the saved strokes in memory, the next save would replace the file with a list holding
  // just the new ones.
  co_await ensureCloneStampStrokesLoaded(imageId);
  if (!self) co_return;
  co_await ensureEditHistoryLoaded(imageId);
  if (!self) co_return;
  // A stroke that already carries a number of 1 or more keeps it.
  if (stroke.commitSeq < 1) {
    auto allocating = _allocateEditSeqForImage(imageId);
    stroke.commitSeq = co_await allocating;
    if (!self) co_return;
  }
  // Copied after the last wait, so strokes committed during the waits are not lost.
  std::vector<OgpRetouchStroke> strokes = cloneStampStrokesFor(imageId);
  strokes.push_back(stroke);
  _setStrokes(imageId, std::move(strokes));
  _pushEditOp(imageId, OgpStrokeEditOp{stroke});
  _notify();
  _scheduleSaveStrokes(imageId);
}

void OgpProjectDetailController::_scheduleSaveStrokes(std::int64_t imageId) {
  if (_work.isClosed()) {
    // No timer fires for a closed page: the strokes of work that finishes after the close are written now.
    _flushStrokesNow(imageId);
    return;
  }
  QPointer<OgpProjectDetailController> self(this);
  // One timer per photo: storing a new one replaces the pending one, which makes the delay count
  // from the last change.
  _strokeSaveTimers[imageId] = _deps.clock->singleShot(kStrokeSaveDelayMs, [self, imageId] {
    if (!self) return;
    // The handle goes only after this callback has returned.
    std::unique_ptr<AppTimer> fired = std::move(self->_strokeSaveTimers[imageId]);
    self->_strokeSaveTimers.erase(imageId);
    self->_saveStrokesFromTimer(imageId);
  });
}

QCoro::Task<> OgpProjectDetailController::_saveStrokes(std::int64_t imageId) {
  const QString path = ogpRetouchStrokesPath(_projectFolder(), imageId);
  // The generation is taken with the copy: a later save, the close's flush or a clearing wins over this one.
  const std::uint64_t generation = _strokeFiles->nextGeneration();
  QFuture<std::expected<void, QString>> writing =
      QtConcurrent::run(QThreadPool::globalInstance(),
                        [files = _strokeFiles, path, generation, strokes = cloneStampStrokesFor(imageId)] {
                          return files->write(path, generation, strokes);
                        });
  const std::expected<void, QString> written = co_await writing;
  // Thrown as an exception so that the wrapper in _saveStrokesFromTimer can log and show it. No
  // member is used after the wait, so no ticket is needed.
  if (!written) throw std::runtime_error(written.error().toStdString());
}

void OgpProjectDetailController::_flushStrokesNow(std::int64_t imageId) {
  // Waits for a save of an older list that is writing; one still queued then finds itself superseded.
  const auto written = _strokeFiles->write(ogpRetouchStrokesPath(_projectFolder(), imageId),
                                           _strokeFiles->nextGeneration(), cloneStampStrokesFor(imageId));
  if (!written) _log(QStringLiteral("OGP 保存修补笔画失败(imageId=%1): %2").arg(imageId).arg(written.error()));
}

void OgpProjectDetailController::_saveStrokesFromTimer(std::int64_t imageId) {
  QPointer<OgpProjectDetailController> self(this);
  // The lambda captures nothing and takes its data as parameters, which are copied into the
  // coroutine frame. Captures would die with the temporary lambda while the save is still waiting.
  _start([](QPointer<OgpProjectDetailController> controller, QCoro::Task<> saving,
            std::int64_t id) -> QCoro::Task<> {
    try {
      co_await saving;
    } catch (const std::exception& e) {
      // The strokes stay in memory; the next save writes them.
      if (!controller) co_return;
      const QString text = errorOwnText(e);
      controller->_log(QStringLiteral("OGP 保存修补笔画失败(imageId=%1): %2").arg(id).arg(text));
      // The error box appears once per controller; later failures are only logged.
      if (!controller->_strokeSaveErrorShown) {
        controller->_strokeSaveErrorShown = true;
        controller->_showError(QStringLiteral("保存失败"), text);
      }
    }
  }(self, _saveStrokes(imageId), imageId));
}

std::vector<OgpEraserProtectionRegion> OgpProjectDetailController::eraserProtectionRegionsFor(
    std::int64_t imageId) const {
  const auto it = _eraserProtectionRegions.find(imageId);
  return it == _eraserProtectionRegions.end() ? std::vector<OgpEraserProtectionRegion>{} : it->second;
}

void OgpProjectDetailController::addEraserProtectionRegion(OgpEraserProtectionShape shape, QRectF rect) {
  const std::optional<OgpImageModel> image = selectedImage();
  if (!image) return;
  std::vector<OgpEraserProtectionRegion> regions = eraserProtectionRegionsFor(image->id);
  // The id counter is shared by all photos and does not step back, so a removed region's id is not
  // handed out again.
  regions.push_back({_nextEraserProtectionRegionId++, shape, rect});
  _eraserProtectionRegions[image->id] = std::move(regions);
  // The chosen shape is used up by one region; drawing another needs a new choice.
  _eraserProtectionShape.reset();
  _notify();
}

void OgpProjectDetailController::removeEraserProtectionRegion(std::int64_t imageId, std::int64_t regionId) {
  const auto it = _eraserProtectionRegions.find(imageId);
  if (it == _eraserProtectionRegions.end() || it->second.empty()) return;
  std::vector<OgpEraserProtectionRegion> rest = it->second;
  std::erase_if(rest, [regionId](const OgpEraserProtectionRegion& r) { return r.id == regionId; });
  // The last region takes the map entry with it, so no empty list is left behind. An unknown
  // region id changes nothing but still notifies.
  if (rest.empty()) {
    _eraserProtectionRegions.erase(it);
  } else {
    it->second = std::move(rest);
  }
  _notify();
}

void OgpProjectDetailController::setEraserProtectionShape(std::optional<OgpEraserProtectionShape> shape) {
  if (_eraserProtectionShape == shape) return;
  _eraserProtectionShape = shape;
  _notify();
}

void OgpProjectDetailController::_clearRetouchStateForImageIds(const std::vector<std::int64_t>& imageIds) {
  for (std::int64_t imageId : imageIds) {
    // The timer goes first, so a pending save cannot write the file back after it is removed. With
    // the loaded mark gone too, a later request reads from disk again.
    _strokeSaveTimers.erase(imageId);
    _cloneStampStrokes.erase(imageId);
    _strokesLoadedImageIds.remove(imageId);
    _resetEditHistory(imageId);
    // A save of the photo still writing finishes first; one still queued skips its write.
    if (!_strokeFiles->remove(ogpRetouchStrokesPath(_projectFolder(), imageId))) continue;
    const QString legacy = ogpLegacyRetouchPreviewPath(_projectFolder(), imageId);
    if (QFileInfo::exists(legacy)) QFile::remove(legacy);
  }
}

void OgpProjectDetailController::_purgeLegacyAiRetouchPreview(std::int64_t imageId) const {
  const QString path = ogpLegacyAiRetouchPreviewPath(_projectFolder(), imageId);
  if (QFileInfo::exists(path)) QFile::remove(path);
}
