// Baking a photo: everything done to it is rendered into a new full-size work base, its faces are detected
// again on it, and only then are the old edits discarded. Until the new faces are stored the previous baked
// image is kept aside, so a failure puts it back and leaves the photo and its edits as they were.
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <stdexcept>

#include "optimal_group_photo/controller/ogp_detail_engine.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_project_detail_repositories.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "page/component/common/view_util_loading.h"
#include "utils/view_util.h"
#include "service/error_format.h"

// The baked image in place until the bake is kept or undone: the one it replaced waits beside it.
class OgpBakedImageSwap {
 public:
  explicit OgpBakedImageSwap(QString bakedPath)
      : _baked(std::move(bakedPath)), _aside(_baked + QStringLiteral(".previous")) {}
  ~OgpBakedImageSwap() {
    if (!_kept) restore();
  }
  OgpBakedImageSwap(const OgpBakedImageSwap&) = delete;
  OgpBakedImageSwap& operator=(const OgpBakedImageSwap&) = delete;

  // The rendered file becomes the baked image; the former one goes aside.
  void moveIn(const QString& rendered) {
    if (QFileInfo::exists(_aside)) QFile::remove(_aside);
    if (QFileInfo::exists(_baked) && !QFile::rename(_baked, _aside)) {
      throw std::runtime_error("无法保留原烘焙图");
    }
    _hadPrevious = QFileInfo::exists(_aside);
    _moved = true;
    if (QFile::rename(rendered, _baked)) return;
    if (!QFile::copy(rendered, _baked)) throw std::runtime_error("烘焙输出失败");
    QFile::remove(rendered);
  }
  void keep() {
    _kept = true;
    if (_hadPrevious) QFile::remove(_aside);
  }

 private:
  void restore() {
    if (!_moved) return;
    QFile::remove(_baked);
    if (_hadPrevious) QFile::rename(_aside, _baked);
  }

  QString _baked;
  QString _aside;
  bool _hadPrevious = false;
  bool _moved = false;
  bool _kept = false;
};

namespace {

// A bake keeps the user waiting for seconds behind the overlay: its word stays long enough that a glance at the
// photo every few seconds, once the overlay has gone, finds it.
constexpr int kOgpBakedWordSeconds = 5;

}  // namespace

QCoro::Task<> OgpProjectDetailController::bakeImageForImage(std::int64_t imageId) {
  if (!imageIsEdited(imageId) || _isBaking) co_return;
  const WorkTicket self = _work.ticket();
  _isBaking = true;
  _notify();
  const QString temp = ogpBakedImageTempPath(_projectFolder(), imageId);
  bool baked = false;
  {
    LoadingOverlayHold overlay;
    try {
      baked = co_await _bakeImage(imageId);
    } catch (const std::exception& e) {
      const QString text = errorOwnText(e);
      if (QFileInfo::exists(temp)) QFile::remove(temp);
      if (self) {
        _log(QStringLiteral("OGP 烘焙失败: ") + text + u'\n');
        _showError(QStringLiteral("烘焙失败"), text);
      }
    }
  }
  if (!self.ownerAlive()) co_return;
  _isBaking = false;
  _notify();
  // Over the page the overlay has left, not under it.
  if (baked) {
    _inform({QStringLiteral("已烘焙为新的工作底图"), QStringLiteral("完成"), InfoBarSeverity::Success,
             kOgpBakedWordSeconds});
  }
}

QCoro::Task<bool> OgpProjectDetailController::_bakeImage(std::int64_t imageId) {
  const WorkTicket self = _work.ticket();
  co_await ensureCloneStampStrokesLoaded(imageId);
  if (!self) throw std::runtime_error("页面已关闭");
  ViewUtilLoading::setMessage(QStringLiteral("正在烘焙编辑效果…"));
  const QString temp = ogpBakedImageTempPath(_projectFolder(), imageId);
  if (QFileInfo::exists(temp)) QFile::remove(temp);
  co_await _runFaceReplacementExportChain(OgpExportFormat::jpg, imageId, 0, _overlayProgress(), temp, 100);
  if (!self) throw std::runtime_error("页面已关闭");
  if (!QFileInfo::exists(temp)) throw std::runtime_error("烘焙输出失败");

  const QString baked = ogpBakedImagePath(_projectFolder(), imageId);
  OgpBakedImageSwap swap(baked);
  swap.moveIn(temp);
  auto resolving = _resolveImage(imageId);
  const std::optional<OgpImageModel> image = co_await resolving;
  if (image) co_await _deps.engine.copyExif(QFileInfo(image->path).absoluteFilePath(), baked);
  auto readingFaces = _repositories->clusters.getFacesForImage(imageId);
  std::vector<OgpFaceModel> originals = co_await readingFaces;
  auto asking = _imageUsesBakedFaces(imageId);
  const bool usedBaked = co_await asking;
  auto readingCurrent = usedBaked ? _repositories->bakedFaces.getFacesForImage(imageId)
                                  : _repositories->clusters.getFacesForImage(imageId);
  std::vector<OgpFaceModel> current = co_await readingCurrent;
  if (!self) throw std::runtime_error("页面已关闭");
  auto persisting = _repositories->bake.redetectAndPersist(baked, _project.autoDetectClosedEye, imageId,
                                                           _overlayProgress(), std::move(originals));
  co_await persisting;
  swap.keep();
  // The new faces are stored: the old edits go too, closed page or not, or they would apply twice.
  if (!self.ownerAlive()) co_return false;
  co_await _discardEditsAfterBake(imageId, std::move(current));
  if (!self) co_return false;

  _imagesWithBaked.insert(imageId);
  _invalidateWorkBaseLogical(imageId);
  const OgpLogicalSize logical = co_await ensureWorkBaseLogicalForId(imageId);
  if (!self) co_return false;
  clearFaceCache();
  ++_faceDataVersion;
  co_await _deps.engine.clearLayerCache();
  if (!self) co_return false;
  co_await _loadReplacementState();
  if (!self) co_return false;
  _evictDisplayCache(baked, logical);
  _bumpFusedPreviewEpochFor(imageId);
  _deps.events.emit(QStringLiteral("ogp_project_updated"), QVariant::fromValue(_project.id));
  _deps.events.emit(QStringLiteral("ogp_project_cover_updated"), QVariant::fromValue(_project.id));
  _notify();
  co_return true;
}

QCoro::Task<> OgpProjectDetailController::_discardEditsAfterBake(std::int64_t imageId,
                                                                 std::vector<OgpFaceModel> facesBefore) {
  const WorkTicket self = _work.ticket();
  // Every row whose target lies on the photo, whichever faces it named.
  auto removingPairs = _repositories->replacements.removeAllForTargetFacesOnImage(imageId, true);
  co_await removingPairs;
  if (!self.ownerAlive()) co_return;
  auto removingEdits = _repositories->aiEdits.removeAllForImage(imageId, _projectFolder());
  co_await removingEdits;
  if (!self.ownerAlive()) co_return;
  _clearRetouchStateForImageIds({imageId});
  const QString fused = ogpFusedPreviewPath(_projectFolder(), imageId);
  if (QFileInfo::exists(fused)) QFile::remove(fused);
  _imagesWithAiEdits.remove(imageId);
  _fusedPreviewRgba.erase(imageId);
  _resetEditHistory(imageId);
  for (const OgpFaceModel& face : facesBefore) _clearReplacementMeta(face.id);
  _imagesWithReplacements.remove(imageId);
}
