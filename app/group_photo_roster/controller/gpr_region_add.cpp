// Adding faces the first detection missed: the selection cropped with a margin, searched with lower
// thresholds, new faces mapped back onto the group photo and kept unless they repeat a known or recycled
// face, then every face re-seated. The crop lives in the user's private temporary folder under a name
// nobody can guess, and goes when the operation ends.
#include <QDir>
#include <QFile>

#include <algorithm>
#include <stdexcept>

#include "group_photo_roster/controller/gpr_detail_engine.h"
#include "group_photo_roster/controller/gpr_detected_faces.h"
#include "group_photo_roster/controller/gpr_progress.h"
#include "group_photo_roster/controller/gpr_project_detail_controller.h"
#include "group_photo_roster/data/gpr_blobs.h"
#include "group_photo_roster/data/gpr_project_repository.h"
#include "group_photo_roster/data/gpr_store_repository.h"
#include "group_photo_roster/service/gpr_grid_layout.h"
#include "group_photo_roster/service/gpr_seat_order.h"
#include "service/face_box/group_face_box_suppression.h"
#include "utils/user_temp_folder.h"

namespace {

// Applies to both sides, first in the units of the stored photo size and later in file pixels. A
// side of exactly 48 is accepted.
constexpr double kSmallestSide = 48;
constexpr double kRegionThreshold = 0.28;
// A share of the selection's own side, added at each edge: a region from 500 to 700 is 200 wide
// and gets 24 more on either side, so the crop runs from 476 to 724.
constexpr double kCropMargin = 0.12;
constexpr std::uint8_t kCropQuality = 95;

// A missing or zero side becomes 1, so the scale factors computed from it never divide by zero.
double storedSide(const std::optional<std::int64_t>& side) {
  return static_cast<double>(std::clamp<std::int64_t>(side.value_or(1), 1, 99999));
}

bool tooSmall(const QRectF& rect) { return rect.width() < kSmallestSide || rect.height() < kSmallestSide; }

}  // namespace

// Named outside the anonymous namespace: it lives in a coroutine frame.
namespace gpr_region_detail {

// Deletes the crop file however the operation ends.
class CropFile {
 public:
  // Takes charge of the path, not of an open file; the file itself is written later by the engine.
  // Copying is ruled out because the first copy to go would delete the file under the other.
  explicit CropFile(QString path) : _path(std::move(path)) {}
  CropFile(const CropFile&) = delete;
  CropFile& operator=(const CropFile&) = delete;
  ~CropFile() { QFile::remove(_path); }
  const QString& path() const { return _path; }

 private:
  QString _path;
};

}  // namespace gpr_region_detail

QCoro::Task<> GprProjectDetailController::addFacesInSelectedRegion(GprPageHandle page, QRectF selection) {
  if (_busy || !_groupImage) co_return;
  // Waiting for the engines suspends, and in the meantime another operation may have started or
  // the group photo may have gone, so both conditions are tested again.
  if (!co_await _ensureEngines() || _busy || !_groupImage) co_return;
  // Read here, before the steps run, because _ensureGroupImagePixelSize may overwrite the stored
  // size. The selection is expressed in the old size, and reading it afterwards would give a scale
  // of 1.
  const double storedWidth = storedSide(_groupImage->width);
  const double storedHeight = storedSide(_groupImage->height);
  if (tooSmall(selection)) {
    _showInfoBar(QStringLiteral("提示"), QStringLiteral("框选区域过小，请拖大后再试"), InfoBarSeverity::Warning);
    co_return;
  }
  WorkTicket ticket = _work.ticket();
  // Everything is captured by value, so the steps do not depend on the locals of this coroutine.
  std::function<QCoro::Task<>()> steps = [this, page, selection, storedWidth, storedHeight] {
    return _addFacesSteps(page, selection, storedWidth, storedHeight);
  };
  co_await _runLongTask(page, GprBusyTest::refuseWhenBusy, std::move(steps));
  // Cleared once the task is over, so that a cancel does not reach into the next operation.
  _cancelRequested = false;
  _notify();
}

// Returns the size of the file itself. If the stored size differs or is missing, it is corrected
// in the store and the loaded record is read again; otherwise nothing is written.
QCoro::Task<std::pair<double, double>> GprProjectDetailController::_ensureGroupImagePixelSize(QString storedPath) {
  const bridge::ImageDimensions size = co_await _engine().imageDimensions(storedPath);
  if (_groupImage && (_groupImage->width != size.width || _groupImage->height != size.height)) {
    co_await _store().updateGroupImageDimensions(_project.id, size.width, size.height);
    _groupImage = co_await _store().getGroupImage(_project.id);
  }
  co_return std::pair{static_cast<double>(size.width), static_cast<double>(size.height)};
}

QCoro::Task<> GprProjectDetailController::_addFacesSteps(GprPageHandle page, QRectF selection, double storedWidth,
                                                        double storedHeight) {
  const QString storedPath = _groupImage->storedPath;
  _emitPhaseProgress(QStringLiteral("正在读取合影尺寸…"), 0.05, 0, 1);
  const auto [pixelWidth, pixelHeight] = co_await _ensureGroupImagePixelSize(storedPath);
  // Converts from stored units to file pixels. With a stored width of 2000 and a file 4000 pixels
  // wide the factor is 2, and a left edge at 100 moves to 200.
  const double sx = storedWidth == pixelWidth ? 1 : pixelWidth / storedWidth;
  const double sy = storedHeight == pixelHeight ? 1 : pixelHeight / storedHeight;
  const QRectF region = QRectF(QPointF(selection.left() * sx, selection.top() * sy),
                               QPointF(selection.right() * sx, selection.bottom() * sy))
                            .intersected(QRectF(0, 0, pixelWidth, pixelHeight));
  // Tested a second time because scaling and clipping to the photo can shrink a selection that was
  // large enough as drawn.
  if (tooSmall(region)) {
    if (page) _showInfoBar(QStringLiteral("提示"), QStringLiteral("框选区域过小，请拖大后再试"), InfoBarSeverity::Warning);
    co_return;
  }
  // The margin is clipped at the photo's borders, so a selection near an edge gets less of it
  // there. The selection itself is kept in region, which later decides which faces count.
  const QRectF crop = region.adjusted(-kCropMargin * region.width(), -kCropMargin * region.height(),
                                      kCropMargin * region.width(), kCropMargin * region.height())
                          .intersected(QRectF(0, 0, pixelWidth, pixelHeight));
  const std::expected<QString, QString> folder = appUserTempFolder(
      _deps.systemTempFolder.isEmpty() ? QDir::tempPath() : _deps.systemTempFolder);
  if (!folder) throw std::runtime_error(folder.error().toStdString());
  // Lives in this coroutine's frame until the method returns, so the file is there for the
  // cropping and the detection, and is removed on the early returns and on exceptions as well.
  const gpr_region_detail::CropFile cropFile(QDir(*folder).filePath(appUniqueTempFileName(
      QStringLiteral("gpr_add_face_%1_").arg(_project.id), _clock().now().toMSecsSinceEpoch(), QStringLiteral(".jpg"))));

  _emitPhaseProgress(QStringLiteral("正在裁切框选区域…"), 0.10, 0, 1);
  const bridge::GprCropRegionJpegResult cropped =
      co_await _engine().cropRegionToJpeg(storedPath, crop, cropFile.path(), kCropQuality);
  _emitPhaseProgress(QStringLiteral("正在识别框选区域人脸…"), 0.18, 0, 1);
  const std::optional<bridge::ClusterResult> result = co_await _runDetection(cropFile.path(), kRegionThreshold, 0.18, 0.92);
  // Cancelling is tested before success, so a run the user stopped is not reported as a failed
  // detection.
  if (_cancelRequested || !result) {
    _emitFinal(QString::fromUtf8(gpr_final_message::kCancelled));
    co_return;
  }
  if (!result->success) {
    _showError(result->error_message ? QString::fromStdString(*result->error_message) : QStringLiteral("识别失败"));
    co_return;
  }
  // The result is looked up by the path of the crop, so detection and lookup must use the same
  // one.
  const bridge::ImageFaceResult* found = gprImageResultFor(*result, cropFile.path());
  if (found == nullptr || found->faces.empty()) {
    _showInfoBar(QStringLiteral("提示"), QStringLiteral("框选区域内未检测到人脸"), InfoBarSeverity::Warning);
    co_return;
  }
  co_await _addDetectedRegionFaces(page, *found, cropped, region, pixelWidth, pixelHeight);
}

QCoro::Task<> GprProjectDetailController::_addDetectedRegionFaces(GprPageHandle page, bridge::ImageFaceResult image,
                                                                 bridge::GprCropRegionJpegResult crop, QRectF region,
                                                                 double pixelWidth, double pixelHeight) {
  const std::int64_t projectId = _project.id;
  // Starts with the loaded faces and grows with each accepted one, so two detections of the same
  // face within one run add it once.
  std::vector<QRectF> known;
  for (const GprGroupFace& face : _groupFaces) known.emplace_back(face.x, face.y, face.width, face.height);
  std::vector<QRectF> recycled;
  // Faces the user has removed are compared too; otherwise searching the same area would bring
  // them back.
  for (const GprRecycleBox& box : co_await _store().listGroupFaceRecycleBoxesForFilter(projectId)) {
    recycled.emplace_back(box.x, box.y, box.width, box.height);
  }
  std::vector<GprGroupFaceInsertRow> rows;
  int repeats = 0;
  for (std::size_t i = 0; i < image.faces.size(); ++i) {
    // Mapped back to the group photo first, because the region and the known boxes are in its
    // pixels and not in those of the crop.
    const bridge::FaceDetection face = gprFaceFromCrop(image.faces[i], crop);
    const QRectF box = gprDetectedFaceRect(face);
    // The centre is tested against the selection, not the wider crop. For a region from 500 to 700
    // a centre at 490 lies in the margin and is dropped, 500 is kept and 700 is dropped. Faces
    // dropped here do not count as repeats.
    const QPointF centre = box.center();
    // Half-open, so a face on the selection's edge belongs to one side only.
    if (centre.x() < region.left() || centre.x() >= region.right() || centre.y() < region.top() ||
        centre.y() >= region.bottom()) {
      continue;
    }
    if (gprGroupFaceBoxSuppressedByList(known, box) || gprGroupFaceBoxSuppressedByList(recycled, box)) {
      ++repeats;
      continue;
    }
    known.push_back(box);
    // The row builder takes a whole image result and an index, so each face is wrapped in a result
    // of its own and read at index 0. A face without an embedding gets an empty one.
    bridge::ImageFaceResult mapped;
    mapped.faces = {face};
    mapped.embeddings = {i < image.embeddings.size() ? image.embeddings[i] : std::vector<float>{}};
    rows.push_back(gprGroupFaceInsertRow(mapped, 0, std::nullopt));
  }
  if (rows.empty()) {
    _showInfoBar(QStringLiteral("提示"),
                 repeats == 0 ? QStringLiteral("框选区域内未检测到可添加的人脸") : QStringLiteral("检测到的人脸均与已有记录重复"),
                 InfoBarSeverity::Warning);
    co_return;
  }
  // Counted now because rows is moved into the store call below and cannot be relied on
  // afterwards.
  const int added = static_cast<int>(rows.size());
  _emitPhaseProgress(QStringLiteral("正在写入人脸…"), 0.94, 0, 1);
  // The new faces must be stored and reloaded before seats are computed, as the layout is written
  // back by index into _groupFaces.
  co_await _store().appendGroupFaces(projectId, std::move(rows));
  co_await _projects().updateProjectStats(projectId);
  co_await refreshAll();
  if (!_groupFaces.empty()) {
    std::vector<GprLayoutPoint> points;
    for (const GprGroupFace& face : _groupFaces) points.push_back(GprLayoutPoint::fromBox(face.x, face.y, face.width, face.height));
    co_await _batchPersistGroupGridLayout(computeGprGridLayout(points, GprImageDimensions{pixelHeight, pixelWidth},
                                                               gprLandmarksFromGroupFaces(_groupFaces)));
  }
  _announce();
  _notify();
  _showInfoBar(QStringLiteral("成功"),
               QStringLiteral("已添加 %1 个人脸").arg(added) +
                   (repeats > 0 ? QStringLiteral("，已跳过 %1 个重复").arg(repeats) : QString()),
               InfoBarSeverity::Success);
  // From here on a cancel or a closed page only skips the matching; the added faces are already
  // stored and seated.
  if (!page || _cancelRequested) co_return;
  // The new faces may be the ones unbound single photos were waiting for.
  std::vector<GprIdImage> photos = co_await _store().listIdImages(projectId);
  if (!page || _cancelRequested) co_return;
  // Matching is worthwhile only if some photo is still without a face. Photos whose stored path
  // marks them as cut from the group photo do not count.
  const bool waiting = std::ranges::any_of(photos, [this](const GprIdImage& photo) {
    return !idStoredPathIsSynthesizedPortraitFromGroup(photo.storedPath) && !idImageHasGroupFaceMatch(photo.id);
  });
  if (!waiting) co_return;
  _emitPhaseProgress(QStringLiteral("正在与人物库匹配…"), 0.95, 0, 1);
  co_await _matchAllIdImagesToUnmatchedGroupFacesInner(page, std::move(photos), 0.992, 0.95, 0.99, 0.998);
}
