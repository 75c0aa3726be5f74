// The group photo import: the photo copied into the project, its faces detected by the engine, faces in
// recycled areas dropped, outliers and faces alone in a row moved to the recycle bin, the rest seated.
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "group_photo_roster/controller/gpr_detail_engine.h"
#include "group_photo_roster/controller/gpr_detected_faces.h"
#include "group_photo_roster/controller/gpr_progress.h"
#include "group_photo_roster/controller/gpr_project_detail_controller.h"
#include "group_photo_roster/data/gpr_blobs.h"
#include "group_photo_roster/data/gpr_group_photo_file.h"
#include "group_photo_roster/data/gpr_id_photo_file.h"
#include "group_photo_roster/data/gpr_project_repository.h"
#include "group_photo_roster/data/gpr_store_repository.h"
#include "group_photo_roster/service/gpr_grid_layout.h"
#include "group_photo_roster/service/gpr_layout_face_tests.h"
#include "service/face_box/group_face_box_suppression.h"

namespace {

// Used for both the face quality and the detection score in the detection request.
constexpr double kDetectionThreshold = 0.4;
constexpr double kDetectionSimilarity = 0.45;

// The indices refer to positions before the removal, so their order does not matter and duplicates
// do no harm. Survivors keep their order and are moved, not copied.
template <class T>
void removeAt(std::vector<T>& values, const std::vector<std::size_t>& indices) {
  std::vector<T> kept;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (std::ranges::find(indices, i) == indices.end()) kept.push_back(std::move(values[i]));
  }
  values = std::move(kept);
}

}  // namespace

// Named outside the anonymous namespace: it lives in a coroutine frame.
namespace gpr_import_detail {

// The faces still in play, by their index in the engine's list, with what the layout reads of them.
struct SeatCandidates {
  // The three lists run in parallel: entry i of each belongs to the same face. A local index is a
  // place in these lists, while detection[i] is the face's place in the engine's list.
  std::vector<std::size_t> detection;
  std::vector<GprLayoutPoint> points;
  GprLandmarkList landmarks;

  // All three lists lose the same places, which keeps them aligned.
  void remove(const std::vector<std::size_t>& local) {
    removeAt(detection, local);
    removeAt(points, local);
    removeAt(landmarks, local);
  }
  // Must be called before remove, because local indices shift afterwards. With detection {0, 2,
  // 5}, local {1} gives {2}; once that face is removed, local 1 means face 5.
  std::vector<std::size_t> detectionIndicesOf(const std::vector<std::size_t>& local) const {
    std::vector<std::size_t> picked;
    for (const std::size_t i : local) picked.push_back(detection[i]);
    return picked;
  }
};

}  // namespace gpr_import_detail

namespace {

std::optional<double> asReal(const std::optional<std::int64_t>& value) {
  if (!value) return std::nullopt;
  return static_cast<double>(*value);
}

}  // namespace

// Checks the input and runs the import as one long task. An unsupported group photo is refused
// with a message, while unsupported single photos are silently left out, so the import can go on
// without them.
QCoro::Task<> GprProjectDetailController::importGroupPhotoWithIdPhotos(GprPageHandle page, QString groupPhotoPath,
                                                                       QStringList idSourcePaths) {
  // This early exit saves the checks; the long task is still told to refuse when busy, since
  // another task may start during the wait for the engines.
  if (_busy) co_return;
  if (!co_await _ensureEngines() || !page) co_return;
  if (!gprIsRosterImagePath(groupPhotoPath)) {
    _showInfoBar(QStringLiteral("提示"), QStringLiteral("不支持的图片格式"), InfoBarSeverity::Warning);
    co_return;
  }
  QStringList idPhotoPaths;
  for (const QString& path : idSourcePaths) {
    if (gprIsRosterImagePath(path)) idPhotoPaths.append(path);
  }
  WorkTicket ticket = _work.ticket();
  // The lambda is not a coroutine itself. It returns the member's task, whose by-value parameters
  // live in that task's own frame, so the captures are not needed after the call.
  std::function<QCoro::Task<>()> steps = [this, page, groupPhotoPath, idPhotoPaths] {
    return _importGroupPhotoSteps(page, groupPhotoPath, idPhotoPaths);
  };
  // The result is false when the task did not run, and then no row question is raised.
  const bool ran = co_await _runLongTask(page, GprBusyTest::refuseWhenBusy, std::move(steps));
  // A cancel still pending here came during a later phase; the row-count question would then be unwanted.
  if (ran && !_cancelRequested) {
    markPendingRowConnectPrompt();
    _notify();
  }
}

// Replaces the project's group photo, detects and seats its faces, and then imports the single
// photos if there are any. Each way out that returns normally publishes one closing event, either
// here or in the single photos' phase.
QCoro::Task<> GprProjectDetailController::_importGroupPhotoSteps(GprPageHandle page, QString groupPhotoPath,
                                                                 QStringList idPhotoPaths) {
  const std::int64_t projectId = _project.id;
  _emitPhaseProgress(QStringLiteral("正在复制合影…"), 0.02, 0, 1);
  // The copy comes before the rows are deleted, so a failed copy leaves the old group photo's rows
  // in place.
  const std::expected<QString, QString> stored = gprStoreGroupPhoto(groupPhotoPath, _project.path);
  if (!stored) throw std::runtime_error(stored.error().toStdString());
  // Without a readable size the import goes on with empty values, and the layout later gets no
  // dimensions.
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  try {
    const bridge::ImageDimensions size = co_await _engine().imageDimensions(*stored);
    width = size.width;
    height = size.height;
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("[GPR] 合影尺寸读取失败:") << QString::fromUtf8(error.what());
  }
  // Single photos stay; with the old faces gone none of them is bound any longer.
  co_await _store().deleteGroupImageAndFaces(projectId);
  co_await _store().setGroupImage(projectId, *stored, width, height);

  _emitPhaseProgress(QStringLiteral("开始识别合影中的人脸…"), 0.05, 0, 1);
  const bool withIdPhotos = !idPhotoPaths.isEmpty();
  // The progress bar is shared out: with single photos, detection takes 0.06 to 0.52 and their
  // phase 0.54 to 0.99; without them, detection runs up to 0.93.
  const auto [facesStored, recycled] = co_await _detectGroupFacesAndPersist(withIdPhotos ? 0.52 : 0.93, 0.06);
  // A cancelled detection also returns false, so the flag must be read before facesStored is taken
  // as the outcome.
  if (_cancelRequested) {
    co_await refreshAll();
    _emitFinal(QString::fromUtf8(gpr_final_message::kCancelled));
    // The cancel is dealt with here, so the flag is cleared and the caller's test after the task
    // does not count it again.
    _cancelRequested = false;
    co_return;
  }
  if (facesStored && withIdPhotos && page) {
    // The single photos' phase publishes the task's last event.
    co_await _importIdPhotoPathsPhase(page, GprIdImportNamingMode::fileName, false, std::move(idPhotoPaths), 0.99, 0.54,
                                      true);
    co_return;
  }
  co_await _finishWith(QString::fromUtf8(gpr_final_message::kDone));
  // When no face was stored the task still closes as done, but the success message is left out.
  if (!facesStored || !page) co_return;
  _showInfoBar(QStringLiteral("成功"),
               recycled > 0 ? QStringLiteral("合影人脸已检测，已自动将 %1 张离群或孤排人脸移入回收站").arg(recycled)
                            : QStringLiteral("合影人脸已检测"),
               InfoBarSeverity::Success);
}

// Returns whether faces were stored, and how many were moved to the recycle bin. The first can be
// false while the second is above zero, when no face could be seated.
QCoro::Task<std::pair<bool, int>> GprProjectDetailController::_detectGroupFacesAndPersist(double spanEnd,
                                                                                          double spanStart) {
  // An empty or reversed span would make the progress stand still or run backwards, so the default
  // span takes over.
  if (spanEnd <= spanStart) {
    spanEnd = 0.93;
    spanStart = 0.06;
  }
  // The path is read back from the store, so detection works on the project's copy and not on the
  // file the user chose.
  const std::optional<GprGroupImage> image = co_await _store().getGroupImage(_project.id);
  if (!image) co_return std::pair{false, 0};
  try {
    const std::optional<bridge::ClusterResult> result =
        co_await _runDetection(image->storedPath, kDetectionThreshold, spanStart, spanEnd);
    // A cancel ends quietly; failures and an empty detection below show a message.
    if (_cancelRequested || !result) co_return std::pair{false, 0};
    if (!result->success) {
      _showError(result->error_message ? QString::fromStdString(*result->error_message) : QStringLiteral("处理失败"));
      co_return std::pair{false, 0};
    }
    const bridge::ImageFaceResult* found = gprImageResultFor(*result, image->storedPath);
    if (found == nullptr || found->faces.empty()) {
      _showInfoBar(QStringLiteral("提示"), QStringLiteral("合影上未检测到人脸"), InfoBarSeverity::Warning);
      co_return std::pair{false, 0};
    }
    // Awaited inside the try, so that an error while seating or storing is also shown and turned
    // into a false result instead of ending the import.
    co_return co_await _seatAndStoreDetectedFaces(*found, spanEnd);
  } catch (const std::exception& error) {
    _showError(error);
  }
  co_return std::pair{false, 0};
}

// Runs the pipeline on the group photo alone, with one threshold for both quality and detection
// score. Clustering is skipped, as this import uses the boxes, embeddings and landmarks.
QCoro::Task<std::optional<bridge::ClusterResult>> GprProjectDetailController::_runDetection(QString path,
                                                                                         double threshold,
                                                                                         double spanStart,
                                                                                         double spanEnd) {
  GprFacePipelineRequest request;
  request.paths = QStringList{path};
  request.similarityThreshold = kDetectionSimilarity;
  request.singlePersonPhotos = false;
  request.options.enableSaliencyDetection = false;
  request.options.faceQualityThreshold = static_cast<float>(threshold);
  request.options.faceDetectScoreThreshold = static_cast<float>(threshold);
  request.options.skipClustering = true;
  EngineStreamScope stream(*this);
  GprFacePipelineCalls calls;
  // The scope is captured by reference, which holds because it stays in this frame until the run
  // has been awaited.
  calls.streamStarted = [&stream](std::function<void()> cancel) { stream.setCancel(std::move(cancel)); };
  // Returning false makes the pipeline leave its stream. Otherwise the item's progress is mapped
  // onto the span: halfway between 0.06 and 0.52 is 0.06 + 0.46 * 0.5 = 0.29.
  calls.onItem = [this, spanStart, spanEnd](const bridge::ClusterProgress& item) {
    if (_cancelRequested) return false;
    _emitProgress(gprDetectionProgressLabel(item), true, spanStart + (spanEnd - spanStart) * gprClusterProgress01(item));
    return true;
  };
  calls.stillWanted = [this] { return !_cancelRequested; };
  co_return co_await _engine().runFacePipeline(request, calls);
}

// Sorts the detected faces into three groups: those in recycled areas are dropped, outliers and
// faces alone in a row go to the recycle bin, and the rest get seats. The image is taken by value,
// so it stays available across the store's suspensions.
QCoro::Task<std::pair<bool, int>> GprProjectDetailController::_seatAndStoreDetectedFaces(bridge::ImageFaceResult image,
                                                                                         double spanEnd) {
  const std::int64_t projectId = _project.id;
  std::vector<QRectF> recycleBoxes;
  // Read before this import adds its own snapshots, so the faces recycled below do not suppress
  // each other.
  for (const GprRecycleBox& box : co_await _store().listGroupFaceRecycleBoxesForFilter(projectId)) {
    recycleBoxes.emplace_back(box.x, box.y, box.width, box.height);
  }
  gpr_import_detail::SeatCandidates candidates;
  for (std::size_t i = 0; i < image.faces.size(); ++i) {
    // A suppressed face is neither seated nor recycled again, and it does not count as moved.
    if (gprGroupFaceBoxSuppressedByList(recycleBoxes, gprDetectedFaceRect(image.faces[i]))) continue;
    const bridge::FaceBox& box = image.faces[i].box;
    candidates.detection.push_back(i);
    candidates.points.push_back(GprLayoutPoint::fromBox(box.x, box.y, box.width, box.height));
    // A face without landmarks still adds an empty entry; skipping it would shift the landmarks of
    // the faces after it.
    candidates.landmarks.push_back(image.faces[i].landmarks
                                       ? std::optional(GprFaceLandmark::fromEngine(*image.faces[i].landmarks))
                                       : std::nullopt);
  }
  if (candidates.detection.empty()) {
    _showInfoBar(QStringLiteral("提示"),
                 QStringLiteral("合影检测人脸均在回收站记录区域内，请先在预览工具栏回收站中还原部分人脸后再重新匹配。"),
                 InfoBarSeverity::Warning);
    co_return std::pair{false, 0};
  }
  // These are places in the candidate lists, so they are translated to engine indices before the
  // removal. With detection {0, 2, 3}, local {1} records face 2 and leaves {0, 3}.
  const std::vector<std::size_t> outlierLocal = gprLocalIndicesOfExtremeSpatialOutlierFaces(candidates.points);
  const std::vector<std::size_t> outliers = candidates.detectionIndicesOf(outlierLocal);
  candidates.remove(outlierLocal);

  // The steps after detection sit a little past the span's end: 0.93 gives 0.95, and the cap of
  // 0.96 keeps a later span end from pushing the bar further.
  _emitProgress(QStringLiteral("正在计算座次排布…"), true, std::min(spanEnd + 0.02, 0.96));
  const std::optional<GprGroupImage> record = co_await _store().getGroupImage(projectId);
  const GprImageDimensions dimensions =
      record ? GprImageDimensions{asReal(record->height), asReal(record->width)} : GprImageDimensions{};
  std::vector<std::size_t> singleRowFaces;
  bool stored = false;
  // Taking out lone faces can change the rows, so the layout is computed afresh. Each pass either
  // stores and stops or removes at least one face, so the loop ends. If rows of 3, 1 and 1 come
  // out, two faces leave and the remaining three are laid out again.
  while (!candidates.detection.empty()) {
    const std::vector<GprSeat> seats = computeGprGridLayout(candidates.points, dimensions, candidates.landmarks);
    const std::vector<std::size_t> alone = gprLocalIndicesOnSingletonGridRows(seats);
    if (alone.empty()) {
      std::vector<GprGroupFaceInsertRow> rows;
      for (std::size_t i = 0; i < candidates.detection.size(); ++i) {
        // The two indices differ: seats follow the candidate order, while the insert row reads the
        // face from the engine's list.
        rows.push_back(gprGroupFaceInsertRow(image, candidates.detection[i], seats[i]));
      }
      _emitProgress(QStringLiteral("正在写入座次数据…"), true, std::min(spanEnd + 0.04, 0.98));
      co_await _store().insertGroupFaces(projectId, std::move(rows));
      stored = true;
      break;
    }
    _emitProgress(QStringLiteral("正在移出孤排人脸…"), true, std::min(spanEnd + 0.03, 0.96));
    // Recorded as engine indices before the removal, since the local ones mean other faces in the
    // next pass.
    for (const std::size_t index : candidates.detectionIndicesOf(alone)) singleRowFaces.push_back(index);
    candidates.remove(alone);
  }

  // The two groups cannot overlap, because outliers left the candidates before the first layout.
  const int moved = static_cast<int>(outliers.size() + singleRowFaces.size());
  if (moved > 0) {
    _emitProgress(QStringLiteral("正在移出离群人脸…"), true, std::min(spanEnd + 0.045, 0.97));
    std::vector<std::size_t> toRecycle = outliers;
    toRecycle.insert(toRecycle.end(), singleRowFaces.begin(), singleRowFaces.end());
    // Engine indices still fit here because image.faces was never reduced; just the candidate
    // lists were. Box, score, embedding and landmarks are saved together with each face.
    for (const std::size_t index : toRecycle) {
      const bridge::FaceDetection& face = image.faces[index];
      co_await _store().insertRecycledGroupFaceSnapshot(projectId, gprDetectedFaceBox(face), face.score,
                                                        gprDetectedFaceFeature(image, index),
                                                        gprDetectedFaceLandmarkBlob(face));
    }
  }
  // Reached with nothing stored when outliers and lone rows used up all the candidates. Their
  // snapshots are already in the recycle bin by then.
  if (!stored) {
    _showInfoBar(QStringLiteral("提示"), QStringLiteral("合影上未检测到可保留的人脸"), InfoBarSeverity::Warning);
  }
  co_return std::pair{stored, moved};
}
