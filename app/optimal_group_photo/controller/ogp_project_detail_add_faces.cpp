// Adding the faces an import missed: the drawn region is cut out with a margin, searched at a lower
// detection threshold, the faces found are mapped back to the photo, repeats of known faces dropped, the rest
// stored, the project grouped into persons again and the new faces' eyes checked.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "optimal_group_photo/controller/ogp_error_text.h"
#include "optimal_group_photo/controller/ogp_add_face_progress.h"
#include "optimal_group_photo/controller/ogp_add_face_progress_dialog.h"
#include "optimal_group_photo/controller/ogp_detail_engine.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_project_detail_repositories.h"
#include "optimal_group_photo/service/import/ogp_recluster_service.h"
#include "service/face_box/group_face_box_suppression.h"
#include "utils/view_util.h"

namespace {

// Runs one user-started search for further faces in a photo. addFacesInSelectedRegion admits a
// single run at a time, opens the progress dialog and reports errors, while _addFacesCore takes
// the region through measuring, cutting, detection, storing, regrouping and the eye check.
// Coordinates change space twice on the way: stored photo size to real photo pixels, then crop
// pixels back to photo pixels. Cancelling sets a shared flag that the steps test after their
// waits, and a work ticket is tested likewise, because the page may close while a step is waiting.
constexpr double kOgpAddFaceMinSidePx = 48;
// Taken per side: a region 100 pixels wide gets 12 more on the left and on the right, so the crop
// is 124 wide unless the photo's edge cuts it short.
constexpr double kOgpAddFaceMarginRatio = 0.12;
constexpr double kOgpAddFaceDetectThreshold = 0.28;
constexpr std::uint8_t kOgpAddFaceCropQuality = 95;
constexpr std::int64_t kOgpAddFaceMaxStoredSide = 99999;
constexpr qint64 kOgpAddFaceDialogSettleMs = 80;

const QString kOgpTooSmall = QStringLiteral("框选区域过小，请拖大后再试");
const QString kOgpCancelled = QStringLiteral("已取消");
const QString kOgpDetecting = QStringLiteral("正在识别框选区域人脸…");

// One short side is enough to refuse, and a side of exactly 48 passes. An inverted rectangle has a
// negative side and is refused as well.
bool ogpTooSmall(const OgpEdgeRect& rect) {
  return rect.right - rect.left < kOgpAddFaceMinSidePx || rect.bottom - rect.top < kOgpAddFaceMinSidePx;
}

// Serves as a divisor later, hence at least 1: a missing or zero side gives 1, and 150000 gives
// 99999.
std::int64_t ogpStoredSide(const std::optional<std::int64_t>& side) {
  return std::max<std::int64_t>(1, std::min(side.value_or(1), kOgpAddFaceMaxStoredSide));
}

// Crop-JPEG pixels to photo pixels along one axis: the cut region's origin and extent against the JPEG's.
struct OgpCropAxis {
  double origin = 0;
  double extent = 0;
  std::uint32_t output = 0;

  // With origin 100, extent 400 and output 200, crop pixel 50 lands at 100 + 50 * 400 / 200 = 200.
  // An output of 0 would divide by zero, so the value is then only shifted by the origin.
  double position(double v) const { return output >= 1 ? origin + v * extent / output : origin + v; }
  // Lengths are scaled but not shifted: with extent 400 and output 200, a width of 50 becomes 100.
  double length(double v) const { return output >= 1 ? v * extent / output : v; }
};

// Keeps the two axes apart because the JPEG may be scaled differently in width and height.
struct OgpCropMapping {
  OgpCropAxis x;
  OgpCropAxis y;

  explicit OgpCropMapping(const bridge::GprCropRegionJpegResult& cut)
      : x{cut.crop_x, cut.crop_width, cut.jpeg_width}, y{cut.crop_y, cut.crop_height, cut.jpeg_height} {}

  bridge::Point2F point(const bridge::Point2F& p) const {
    return {static_cast<float>(x.position(p.x)), static_cast<float>(y.position(p.y))};
  }
  bridge::FaceBox box(const bridge::FaceBox& b) const {
    return {static_cast<float>(x.position(b.x)), static_cast<float>(y.position(b.y)),
            static_cast<float>(x.length(b.width)), static_cast<float>(y.length(b.height))};
  }
  // Carries the landmarks over to the photo together with their box, so that both stay in the same
  // pixel space. Missing landmarks stay missing, and the optional point list is mapped only when
  // there is one.
  std::optional<bridge::FaceLandmark> landmarks(const std::optional<bridge::FaceLandmark>& marks) const {
    if (!marks) return std::nullopt;
    bridge::FaceLandmark mapped{point(marks->left_eye), point(marks->right_eye), point(marks->nose),
                                point(marks->left_mouth), point(marks->right_mouth), std::nullopt};
    if (marks->points) {
      std::vector<bridge::Point2F> points;
      std::ranges::transform(*marks->points, std::back_inserter(points), [this](const auto& p) { return point(p); });
      mapped.points = std::move(points);
    }
    return mapped;
  }
};

QRectF ogpBoxRect(const bridge::FaceBox& box) { return QRectF(box.x, box.y, box.width, box.height); }

}  // namespace

// Held across waits, so not of the anonymous namespace.
namespace ogp_add_faces {
// The result's faces and embeddings run parallel by index. The repeats are counted to tell a
// region without usable faces from one whose faces are all known already.
struct OgpAcceptedFaces {
  bridge::ImageFaceResult result;
  int repeats = 0;
};
}  // namespace ogp_add_faces
using ogp_add_faces::OgpAcceptedFaces;

namespace {

// Faces whose centre lies inside the drawn region and that repeat no known face (nor one accepted before).
OgpAcceptedFaces ogpAcceptMappedFaces(const bridge::ImageFaceResult& found, const OgpCropMapping& mapping,
                                      const OgpEdgeRect& drawn, std::vector<QRectF> known) {
  // The known boxes come in by value, since the list grows with each accepted face and the
  // caller's boxes must not change.
  OgpAcceptedFaces accepted;
  for (std::size_t i = 0; i < found.faces.size(); ++i) {
    const bridge::FaceDetection& face = found.faces[i];
    const bridge::FaceBox box = mapping.box(face.box);
    const double cx = box.x + box.width / 2.0;
    const double cy = box.y + box.height / 2.0;
    // The margin lets the detector find faces beyond the drawn region, and this drops them. Left
    // and top edges count as inside, right and bottom as outside: for a region from 100 to 200, a
    // centre at 100 stays and one at 200 goes.
    if (cx < drawn.left || cx >= drawn.right || cy < drawn.top || cy >= drawn.bottom) continue;
    const QRectF rect = ogpBoxRect(box);
    if (gprGroupFaceBoxSuppressedByList(known, rect)) {
      ++accepted.repeats;
      continue;
    }
    // Added at once, so a second detection of the same face later in this loop is counted as a
    // repeat.
    known.push_back(rect);
    bridge::FaceDetection detection;
    detection.box = box;
    detection.score = face.score;
    detection.landmarks = mapping.landmarks(face.landmarks);
    accepted.result.faces.push_back(std::move(detection));
    // A face without an embedding gets an empty one, as leaving it out would shift the embeddings
    // of the faces after it.
    accepted.result.embeddings.push_back(i < found.embeddings.size() ? found.embeddings[i] : std::vector<float>{});
  }
  return accepted;
}

}  // namespace

// The flag comes first, so a run resuming from a wait sees the cancel even if the engine calls are
// slow or fail. The two engine cancels start as separate tasks that swallow their own errors, so a
// failure of one does not stop the other. The run itself resets the flag when it ends.
void OgpProjectDetailController::cancelManualAddFace() {
  _addFacesCancelRequested = true;
  _start([](OgpImportEngine& engine) -> QCoro::Task<> {
    try {
      co_await engine.cancelImportTasks();
    } catch (...) {
    }
  }(_deps.importEngine));
  _start([](OgpImportEngine& engine) -> QCoro::Task<> {
    try {
      co_await engine.cancelFaceTasks();
    } catch (...) {
    }
  }(_deps.importEngine));
}

QCoro::Task<> OgpProjectDetailController::addFacesInSelectedRegion(QPointer<QWidget> context, std::int64_t imageId,
                                                                   OgpEdgeRect rect) {
  if (_isAddingFaces) co_return;
  const WorkTicket self = _work.ticket();
  auto ensuring = _ensureBasicModels();
  if (!co_await ensuring) co_return;
  auto resolving = _resolveImage(imageId);
  const std::optional<OgpImageModel> image = co_await resolving;
  // The busy flag is tested again because another call may have started a run during the two waits
  // above. No wait lies between this test and setting the flag, so two calls cannot both get
  // through.
  if (!self || !image || _isAddingFaces) co_return;
  if (!_project.isClustered) {
    _showWarning(QStringLiteral("正在按人脸整理照片，请稍后再试"));
    co_return;
  }
  if (ogpTooSmall(rect)) {
    _showWarning(kOgpTooSmall);
    co_return;
  }
  _isAddingFaces = true;
  _addFacesCancelRequested = false;
  _notify();
  // This local share keeps the object alive for the whole run. _addFacesCore holds a plain
  // reference to it, which must stay valid even when the controller and its own share are gone.
  auto progress = std::make_shared<OgpAddFaceProgress>();
  _addFaceProgress = progress;
  std::exception_ptr unreported;
  try {
    if (context) {
      OgpAddFaceProgressView::open(context, progress, _addFaceCancelAction(), _deps.clock);
      // Gives the dialog a moment to appear before the work begins.
      co_await _deps.clock->sleepFor(kOgpAddFaceDialogSettleMs);
    }
    if (self) co_await _addFacesCore(context, *image, rect, *progress);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    if (self) {
      try {
        _showError(QStringLiteral("错误"), ogpErrorText(error));
      } catch (...) {
        // The error could not be shown, so the original one is kept and thrown to the caller after
        // the state below has been reset.
        unreported = error;
      }
    }
  }
  // Reached after success, failure and cancel alike, so the busy flag cannot stay set and block
  // later runs. The members can be touched only while the controller exists.
  if (self.ownerAlive()) {
    _isAddingFaces = false;
    // The closing text depends on the cancel flag, so the flag is cleared after this line.
    progress->close(_addFacesCancelRequested ? kOgpCancelled : QStringLiteral("完成"));
    _addFacesCancelRequested = false;
    _addFaceProgress.reset();
    _notify();
  }
  if (unreported) std::rethrow_exception(unreported);
}

QCoro::Task<> OgpProjectDetailController::_addFacesCore(QPointer<QWidget> context, OgpImageModel image,
                                                        OgpEdgeRect rect, OgpAddFaceProgress& progress) {
  const WorkTicket self = _work.ticket();
  const std::int64_t storedWidth = ogpStoredSide(image.width);
  const std::int64_t storedHeight = ogpStoredSide(image.height);
  const QString photoPath = QFileInfo(image.path).absoluteFilePath();

  progress.set(0.05, QStringLiteral("正在读取照片尺寸…"));
  auto measuring = _deps.engine.imageDimensions(photoPath);
  const bridge::ImageDimensions real = co_await measuring;
  if (!self) co_return;
  const double width = real.width;
  const double height = real.height;
  // The drawn region is in the units of the stored size, while the cut needs real pixels. With
  // 2000 stored and 4000 real, the factor is 2 and an edge at 100 moves to 200.
  if (real.width != storedWidth || real.height != storedHeight) {
    const double sx = width / static_cast<double>(storedWidth);
    const double sy = height / static_cast<double>(storedHeight);
    rect = {rect.left * sx, rect.top * sy, rect.right * sx, rect.bottom * sy};
  }
  const OgpEdgeRect drawn{std::max(0.0, rect.left), std::max(0.0, rect.top), std::min(width, rect.right),
                          std::min(height, rect.bottom)};
  // Tested a second time, since scaling and clipping to the photo can leave less than what was
  // drawn: a region from -40 to 60 keeps only 60 pixels of its 100.
  if (ogpTooSmall(drawn)) {
    if (context) _showWarning(kOgpTooSmall);
    co_return;
  }
  const double padX = (drawn.right - drawn.left) * kOgpAddFaceMarginRatio;
  const double padY = (drawn.bottom - drawn.top) * kOgpAddFaceMarginRatio;
  // Clipped to the photo again, because the margin may reach past its edges. The unpadded region
  // is kept for judging the faces found.
  const OgpEdgeRect padded{std::max(0.0, drawn.left - padX), std::max(0.0, drawn.top - padY),
                           std::min(width, drawn.right + padX), std::min(height, drawn.bottom + padY)};

  // Unique and readable by the owner only; removed however the run ends.
  QTemporaryFile cropFile(QDir::tempPath() + QStringLiteral("/ogp_add_face_%1_%2_%3_XXXXXX.jpg")
                                                 .arg(_project.id)
                                                 .arg(image.id)
                                                 .arg(_deps.clock->now().toMSecsSinceEpoch()));
  if (!cropFile.open()) throw std::runtime_error("无法创建临时裁切文件");
  // Opening created the file and fixed its name. Closing releases the handle so the engine can
  // write to that path, while the file stays until this object is destroyed at the end of the run.
  cropFile.close();
  const QString cropPath = QDir::cleanPath(cropFile.fileName());

  progress.set(0.1, QStringLiteral("正在裁切框选区域…"));
  auto cutting = _deps.engine.cropRegionToJpeg(photoPath, OgpRectD::fromEdges(padded), cropPath, kOgpAddFaceCropQuality);
  const bridge::GprCropRegionJpegResult cut = co_await cutting;
  if (!self) co_return;

  progress.set(0.18, kOgpDetecting);
  auto detecting = _detectFacesInCrop(cropPath, cut, progress);
  const std::optional<bridge::ImageFaceResult> found = co_await detecting;
  if (!self) co_return;
  // Must come before the test for no faces: a cancelled detection also returns none, and would
  // otherwise be reported as a region without faces.
  if (_addFacesCancelRequested) {
    progress.close(kOgpCancelled);
    co_return;
  }
  if (!found || found->faces.empty()) {
    _showWarning(QStringLiteral("框选区域内未检测到人脸"));
    co_return;
  }

  auto collecting = facesOnImage(image.id);
  const std::vector<OgpFaceModel> known = co_await collecting;
  if (!self) co_return;
  std::vector<QRectF> knownBoxes;
  for (const OgpFaceModel& face : known) knownBoxes.emplace_back(face.x, face.y, face.width, face.height);
  // Filtered before anything is written, so neither repeats nor faces from the margin reach the
  // database.
  OgpAcceptedFaces accepted = ogpAcceptMappedFaces(*found, OgpCropMapping(cut), drawn, std::move(knownBoxes));
  if (accepted.result.faces.empty()) {
    _showWarning(accepted.repeats == 0 ? QStringLiteral("框选区域内未检测到可添加的人脸")
                               : QStringLiteral("检测到的人脸均与已有记录重复"));
    co_return;
  }

  progress.set(0.42, QStringLiteral("正在写入人脸…"));
  accepted.result.image_path = photoPath.toStdString();
  auto enriching = _deps.engine.enrichWithLandmarks106(std::move(accepted.result));
  bridge::ImageFaceResult stored = co_await enriching;
  if (!self) co_return;
  // Counted before the result is moved into the insert, after which its faces can no longer be
  // relied on.
  const std::size_t added = stored.faces.size();
  auto inserting = _repositories->clusters.insertOgpFacesFromImageResultUnclustered(image.path, std::move(stored),
                                                                                    _project.id);
  co_await inserting;
  if (!self) co_return;
  // The faces held for this photo date from before the insert and would lack the new ones.
  _facesByImageId.erase(image.id);

  // The new faces are already stored at this point. A cancel or a failed regrouping ends the run
  // with a message and does not take them out again here.
  const bool grouped = co_await _reclusterAfterAddingFaces(progress);
  if (!self) co_return;
  if (_addFacesCancelRequested) {
    progress.close(kOgpCancelled);
    co_return;
  }
  if (!grouped) {
    _showWarning(QStringLiteral("人脸已添加，但人物分组失败，请稍后重试或重新导入照片"));
    co_return;
  }

  progress.set(0.94, QStringLiteral("正在检测眼睛状态…"));
  co_await detectClosedEyeForImage(image.id, _addFaceEyeProgress(progress));
  if (!self) co_return;
  if (_addFacesCancelRequested) {
    progress.close(kOgpCancelled);
    co_return;
  }
  co_await _afterFacesAdded(added, accepted.repeats);
}

// The import pipeline on the crop; none when cancelled. The engine holds one import result, taken under its
// slot's lock.
QCoro::Task<std::optional<bridge::ImageFaceResult>> OgpProjectDetailController::_detectFacesInCrop(
    QString cropPath, bridge::GprCropRegionJpegResult cut, OgpAddFaceProgress& progress) {
  const WorkTicket self = _work.ticket();
  OgpImportEngine& engine = _deps.importEngine;  // outlives the controller
  auto locking = engine.heldResultLock().acquire();
  // The guard lives until this coroutine ends and so covers both streaming and taking. Released in
  // between, another import could replace the held result before it is taken.
  const EngineHeldResultLock::Guard guard = co_await locking;
  // The wait for the lock may have been long, so a cancel or a closed page is noticed before the
  // engine is started.
  if (!self || _addFacesCancelRequested) co_return std::nullopt;
  bridge::OgpImportPipelineImageInput input;
  input.path = cropPath.toStdString();
  input.width_hint = static_cast<std::uint32_t>(std::lround(cut.crop_width));
  input.height_hint = static_cast<std::uint32_t>(std::lround(cut.crop_height));
  auto streaming = engine.streamImportBatch({input}, false, kOgpAddFaceDetectThreshold,
                                            _addFaceDetectProgress(progress));
  const bool ended = co_await streaming;
  if (!ended || !self || _addFacesCancelRequested) co_return std::nullopt;
  auto taking = engine.takeImportBatch();
  const bridge::OgpImportPipelineBatchOutput output = co_await taking;
  // An empty result rather than none, since the search did run and was not cancelled. The caller
  // reports both as no face found unless a cancel was asked for.
  if (output.image_results.empty()) co_return bridge::ImageFaceResult{};
  // One image went in, so the first result is the crop's.
  bridge::ImageFaceResult first = output.image_results.front();
  co_return first;
}

// The dialog may still be open when the controller is gone, so the action holds a weak pointer and
// then does nothing.
std::function<void()> OgpProjectDetailController::_addFaceCancelAction() {
  return [self = QPointer<OgpProjectDetailController>(this)] {
    if (self) self->cancelManualAddFace();
  };
}

// A controller that is gone counts as cancelled, so regrouping does not go on for a closed page.
std::function<bool()> OgpProjectDetailController::_addFacesCancelTest() {
  return [self = QPointer<OgpProjectDetailController>(this)] { return !self || self->_addFacesCancelRequested; };
}

// Regrouping fills the bar from 0.46 to 0.94: its own 0.5 shows as 0.70. Values outside 0 to 1 are
// clamped so the bar stays within its share, and after a cancel nothing more is shown.
OgpProgressCallback OgpProjectDetailController::_addFaceReclusterProgress(OgpAddFaceProgress& progress) {
  return [self = QPointer<OgpProjectDetailController>(this), shown = QPointer<OgpAddFaceProgress>(&progress)](
             double fraction, const QString& text) {
    if (!self || !shown || self->_addFacesCancelRequested) return;
    shown->set(0.46 + 0.48 * std::max(0.0, std::min(fraction, 1.0)), text);
  };
}

// The eye check gets the stretch from 0.94 to 0.99, so half of it shows as 0.965. An empty text
// falls back to the step's general one.
OgpProgressCallback OgpProjectDetailController::_addFaceEyeProgress(OgpAddFaceProgress& progress) {
  return [self = QPointer<OgpProjectDetailController>(this), shown = QPointer<OgpAddFaceProgress>(&progress)](
             double fraction, const QString& text) {
    if (!self || !shown || self->_addFacesCancelRequested) return;
    shown->set(0.94 + 0.05 * std::max(0.0, std::min(fraction, 1.0)),
               text.isEmpty() ? QStringLiteral("正在检测眼睛状态…") : text);
  };
}

// Detection covers 0.18 to 0.40, so 0.5 shows as 0.29. The answer is false once the controller is
// gone or the run cancelled. A missing progress object alone still gives true, as the search does
// not depend on being shown.
std::function<bool(const bridge::OgpImportImageProgress&)> OgpProjectDetailController::_addFaceDetectProgress(OgpAddFaceProgress& progress) {
  return [self = QPointer<OgpProjectDetailController>(this),
          shown = QPointer<OgpAddFaceProgress>(&progress)](const bridge::OgpImportImageProgress& item) {
    if (!self || self->_addFacesCancelRequested) return false;
    const double f = std::max(0.0, std::min(item.progress, 1.0));
    QString text = QString::fromStdString(item.label).trimmed();
    if (text.isEmpty()) text = item.state == "queued" ? QStringLiteral("排队等待…") : kOgpDetecting;
    if (shown) shown->set(0.18 + 0.22 * f, text);
    return true;
  };
}

void OgpProjectDetailController::_showWarning(const QString& text) {
  _inform({text, QStringLiteral("提示"), InfoBarSeverity::Warning, std::nullopt});
}

// Without a loader the models count as not loaded and the warning appears. A page closed during
// the load gives false without a warning.
QCoro::Task<bool> OgpProjectDetailController::_ensureBasicModels() {
  if (_basicModelsReady()) co_return true;
  const WorkTicket self = _work.ticket();
  bool loaded = false;
  if (_deps.basicModelsLoaded) {
    auto loading = _deps.basicModelsLoaded();
    loaded = co_await loading;
  }
  if (!self) co_return false;  // the page closed during the load
  if (!loaded) _showWarning(QStringLiteral("识别功能还未就绪，请稍后再试"));
  co_return loaded;
}

QCoro::Task<bool> OgpProjectDetailController::_reclusterAfterAddingFaces(OgpAddFaceProgress& progress) {
  progress.set(0.46, QStringLiteral("正在重新整理人物分组…"));
  // A local of this coroutine, so the grouping is awaited here: handing its task back unfinished
  // would destroy the service while the task still uses it.
  OgpReclusterService recluster(_deps.database, _deps.importEngine, _deps.clock);
  auto grouping = recluster.reclusterFromCachedFaces(_addFacesCancelTest(), _addFaceReclusterProgress(progress),
                                                     _project.id);
  co_return co_await grouping;
}

QCoro::Task<> OgpProjectDetailController::_afterFacesAdded(std::size_t added, int repeats) {
  const WorkTicket self = _work.ticket();
  auto reading = _repositories->projects.getProject(_project.id);
  const std::optional<OgpProject> fresh = co_await reading;
  if (!self) co_return;
  // Regrouping may have changed the project's row, so it is read again. If it cannot be read, the
  // old copy stays.
  if (fresh) _project = *fresh;
  // The cached faces go before the replacement state is loaded, and the notice is sent last, so
  // listeners meet the refreshed state.
  clearFaceCache();
  co_await _loadReplacementState();
  if (!self) co_return;
  _deps.events.emit(QStringLiteral("ogp_project_updated"), QVariant::fromValue(_project.id));
  _notify();
  QString text = QStringLiteral("已添加 %1 个人脸并完成人物分组").arg(added);
  if (repeats > 0) text += QStringLiteral("，已跳过 %1 个重复").arg(repeats);
  _inform({text, QStringLiteral("成功"), InfoBarSeverity::Success, std::nullopt});
}
