// Binding single photos to the unbound faces of the group photo: the engine gives each photo one face
// embedding, and photos and faces are paired one to one by cosine similarity, best pairs first.
#include <QFileInfo>

#include <algorithm>

#include "group_photo_roster/controller/gpr_detail_engine.h"
#include "group_photo_roster/controller/gpr_detected_faces.h"
#include "group_photo_roster/controller/gpr_progress.h"
#include "group_photo_roster/controller/gpr_project_detail_controller.h"
#include "group_photo_roster/controller/gpr_roster_queries.h"
#include "group_photo_roster/data/gpr_blobs.h"
#include "group_photo_roster/data/gpr_project_repository.h"
#include "group_photo_roster/data/gpr_store_repository.h"
#include "group_photo_roster/service/gpr_id_matching.h"
#include "service/tracking/app_telemetry.h"

// Two entry points feed the same three steps: _matchAllIdImagesToUnmatchedGroupFacesInner filters
// a list of photos, and runAppendIdMatchToExistingGroupFaces looks up given ids. _embedPhotos then
// picks one face per photo, _bindToUnboundFaces writes the pairs, and _storePhotoFaces saves
// embeddings and boxes. Photos and their embeddings are joined by index throughout, so both lists
// must keep the same order. Photos with a blank stored path, or a file name starting with
// from_group_face_, are left out by the first entry point but not by the second.
bool GprProjectDetailController::idStoredPathIsSynthesizedPortraitFromGroup(const QString& storedPath) {
  const QString trimmed = storedPath.trimmed();
  return trimmed.isEmpty() || QFileInfo(trimmed).fileName().startsWith(QStringLiteral("from_group_face_"));
}

// All or nothing: the result has one entry per photo, in the order given, or is nullopt. A single
// photo without a usable face ends the run for all of them, with a message naming that photo.
QCoro::Task<std::optional<std::vector<GprProjectDetailController::PhotoFace>>> GprProjectDetailController::_embedPhotos(
    std::vector<GprIdImage> photos, double spanStart, double spanEnd, bool largestFace) {
  QStringList paths;
  for (const GprIdImage& photo : photos) paths.append(photo.storedPath);
  const GprFacePipelineRequest request = gprSinglePhotoFaceRequest(std::move(paths));
  const auto count = static_cast<std::int64_t>(photos.size());
  // The callback below holds a reference to this scope, so it must stay alive until
  // runFacePipeline has returned.
  EngineStreamScope stream(*this);
  GprFacePipelineCalls calls;
  calls.streamStarted = [&stream](std::function<void()> cancel) { stream.setCancel(std::move(cancel)); };
  // Returning false on a cancel tells the pipeline to stop. The span is already in absolute
  // progress values: from 0.88 to 0.97, an item value of 0.5 reports 0.925.
  calls.onItem = [this, count, spanStart, spanEnd](const bridge::ClusterProgress& item) {
    if (_cancelRequested) return false;
    _emitProgress(gprMatchingFaceProgressLabel(item, count), true,
                  spanStart + (spanEnd - spanStart) * gprClusterProgress01(item));
    return true;
  };
  calls.stillWanted = [this] { return !_cancelRequested; };
  const std::optional<bridge::ClusterResult> result = co_await _engine().runFacePipeline(request, calls);
  // No final message is sent for a cancel here, so callers must test _cancelRequested before they
  // test for nullopt.
  if (_cancelRequested || !result) co_return std::nullopt;
  if (!result->success || result->image_results.empty()) {
    _showInfoBar(QStringLiteral("提示"),
                 result->error_message ? QString::fromStdString(*result->error_message) : QStringLiteral("人物照处理失败"),
                 InfoBarSeverity::Warning);
    _emitFinal(QString::fromUtf8(gpr_final_message::kDone));
    co_return std::nullopt;
  }
  std::vector<PhotoFace> faces;
  for (const GprIdImage& photo : photos) {
    const bridge::ImageFaceResult* image = gprImageResultFor(*result, photo.storedPath);
    const std::optional<std::size_t> best = image ? gprBestIdFaceIndex(*image, largestFace) : std::nullopt;
    if (!best) {
      _showInfoBar(QStringLiteral("提示"), QStringLiteral("人物照未检测到人脸：") + photo.displayName,
                   InfoBarSeverity::Warning);
      _emitFinal(QString::fromUtf8(gpr_final_message::kDone));
      co_return std::nullopt;
    }
    // An index beyond the embeddings gives an empty embedding, while the box is still kept. The
    // conditional yields a temporary, which the const reference keeps alive to the end of the loop
    // body.
    const std::vector<float>& embedding = *best < image->embeddings.size() ? image->embeddings[*best] : std::vector<float>{};
    faces.push_back({std::vector<double>(embedding.begin(), embedding.end()), gprDetectedFaceBox(image->faces[*best])});
  }
  co_return faces;
}

QCoro::Task<> GprProjectDetailController::_matchAllIdImagesToUnmatchedGroupFacesInner(
    GprPageHandle page, std::vector<GprIdImage> photos, double assignAt, double spanStart, double spanEnd,
    double saveAt) {
  if (photos.empty() || _cancelRequested || !_groupImage) co_return;
  const std::int64_t projectId = _project.id;
  std::vector<GprGroupFace> faces = co_await _store().listGroupFaces(projectId);
  // none_of is also true for an empty list, so a group photo without faces ends here just like one
  // whose faces are all bound.
  if (std::ranges::none_of(faces, [](const GprGroupFace& face) { return !face.idImageId; })) {
    _showInfoBar(QStringLiteral("提示"), QStringLiteral("合影中暂无可绑定的人脸框"), InfoBarSeverity::Warning);
    _emitFinal(QString::fromUtf8(gpr_final_message::kDone));
    co_return;
  }
  std::vector<GprIdImage> candidates;
  for (const GprIdImage& photo : photos) {
    // A portrait cut from the group photo would only be matched with its own source, and a photo
    // that already has a face must not be given a second one.
    if (!idStoredPathIsSynthesizedPortraitFromGroup(photo.storedPath) && !gprFaceBoundToIdImage(faces, photo.id)) {
      candidates.push_back(photo);
    }
  }
  if (candidates.empty()) {
    _showInfoBar(QStringLiteral("提示"), QStringLiteral("没有可供匹配的人物照片（均已绑定合影脸或仅合影裁剪人物）"),
                 InfoBarSeverity::Warning);
    _emitFinal(QString::fromUtf8(gpr_final_message::kDone));
    co_return;
  }
  const std::optional<std::vector<PhotoFace>> embedded = co_await _embedPhotos(candidates, spanStart, spanEnd, false);
  if (_cancelRequested) {
    _emitFinal(QString::fromUtf8(gpr_final_message::kCancelled));
    co_return;
  }
  if (!embedded) co_return;

  // assignAt and saveAt were mapped into the caller's span already, so they are reported against
  // the full range from 0 to 1.
  _emitPhaseProgress(QStringLiteral("与合影人脸匹配…"), assignAt, 0, 1);
  co_await _bindToUnboundFaces(candidates, *embedded);
  _emitPhaseProgress(QStringLiteral("正在保存人物…"), saveAt, 0, 1);
  if (!_cancelRequested) co_await _storePhotoFaces(std::move(candidates), std::move(*embedded));
  co_await _finishWith(QString::fromUtf8(gpr_final_message::kDone));
  if (page) _showInfoBar(QStringLiteral("成功"), QStringLiteral("匹配完成"), InfoBarSeverity::Success);
}

QCoro::Task<> GprProjectDetailController::_bindToUnboundFaces(std::vector<GprIdImage> photos,
                                                              std::vector<PhotoFace> embedded) {
  // Read again instead of being passed in, because the engine was awaited since the caller's
  // checks and a face may have been bound meanwhile.
  const std::vector<GprGroupFace> faces = co_await _store().listGroupFaces(_project.id);
  // These pointers refer into faces, which must stay unchanged while they are used.
  std::vector<const GprGroupFace*> unbound;
  std::vector<std::vector<float>> faceEmbeddings;
  for (const GprGroupFace& face : faces) {
    if (face.idImageId) continue;
    unbound.push_back(&face);
    faceEmbeddings.push_back(gprFaceEmbeddingFromFeature(face.feature));
  }
  if (unbound.empty()) co_return;
  std::vector<std::vector<double>> photoEmbeddings;
  for (const PhotoFace& photo : embedded) photoEmbeddings.push_back(photo.embedding);
  // Entry i of the result belongs to unbound[i], and its photo is an index into photos. If the
  // stored faces are A (bound), B and C, then unbound[0] is B, and assigned[0].photo = 1 binds B
  // to photos[1]. A face without a photo is skipped and stays unbound.
  const std::vector<GprFaceAssignment> assigned = gprUniquePhotoPerFace(faceEmbeddings, photoEmbeddings);
  std::vector<GprGroupFaceMatchUpdate> bindings;
  for (std::size_t i = 0; i < unbound.size(); ++i) {
    if (!assigned[i].photo) continue;
    const GprIdImage& photo = photos[*assigned[i].photo];
    bindings.push_back({unbound[i]->id, photo.id, assigned[i].similarity, photo.displayName});
  }
  co_await _store().updateGroupFaceMatches(std::move(bindings));
}

// Matches just the photos with the given ids and reports the run to telemetry. The four doubles
// are the assign point, span end, span start and save point, with the end before the start, unlike
// in _matchAllIdImagesToUnmatchedGroupFacesInner.
QCoro::Task<> GprProjectDetailController::runAppendIdMatchToExistingGroupFaces(
    GprPageHandle page, std::vector<std::int64_t> idImageIds, double assignAt, double spanEnd, double spanStart,
    double saveAt, bool pickFaceByLargestBoxArea) {
  if (idImageIds.empty() || !co_await _ensureEngines()) co_return;
  WorkTicket ticket = _work.ticket();
  const std::vector<GprIdImage> photos = co_await _store().listIdImages(_project.id);
  std::vector<GprIdImage> candidates;
  for (const std::int64_t id : idImageIds) {
    // An id with no stored photo is skipped, and the order of the given ids is kept.
    const auto found = std::ranges::find(photos, id, &GprIdImage::id);
    if (found != photos.end()) candidates.push_back(*found);
  }
  if (candidates.empty()) co_return;
  const QString module = QStringLiteral("group_photo_roster");
  _deps.telemetry.track(QStringLiteral("group_photo_roster_task_start"), module);
  // Taken from the monotonic clock, so a change of the system time does not distort the duration.
  const qint64 startedMs = _clock().monotonicMs();
  std::optional<QString> failure;
  bool finished = false;
  try {
    finished = co_await _appendMatchSteps(std::move(candidates), assignAt, spanEnd, spanStart, saveAt,
                                          pickFaceByLargestBoxArea);
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  TrackEventFields fields;
  fields.durationMs = _clock().monotonicMs() - startedMs;
  if (failure) {
    fields.result = 0;
    // Telemetry gets at most 200 characters of the error, while the user is shown the full text.
    fields.errorMsg = failure->left(200);
    _deps.telemetry.track(QStringLiteral("group_photo_roster_task_finish"), module, fields);
    _showError(*failure);
    _emitFinal(QString::fromUtf8(gpr_final_message::kFailed));
    co_return;
  }
  // A cancelled run, or one that _embedPhotos gave up, has sent a start event but sends no finish
  // event and shows no success message.
  if (!finished) co_return;
  fields.result = 1;
  _deps.telemetry.track(QStringLiteral("group_photo_roster_task_finish"), module, fields);
  if (page) _showInfoBar(QStringLiteral("成功"), QStringLiteral("匹配完成"), InfoBarSeverity::Success);
}

// Returns true only after both the bindings and the photo faces are written. Exceptions are left
// to the caller, which turns them into the failed message.
QCoro::Task<bool> GprProjectDetailController::_appendMatchSteps(std::vector<GprIdImage> candidates, double assignAt,
                                                                double spanEnd, double spanStart, double saveAt,
                                                                bool largestFace) {
  const QString cancelled = QString::fromUtf8(gpr_final_message::kCancelled);
  const std::optional<std::vector<PhotoFace>> embedded =
      co_await _embedPhotos(candidates, spanStart, spanEnd, largestFace);
  if (_cancelRequested) {
    _emitFinal(cancelled);
    co_return false;
  }
  if (!embedded) co_return false;
  _emitPhaseProgress(QStringLiteral("与合影未绑定人脸补匹配…"), assignAt, 0, 1);
  co_await _bindToUnboundFaces(candidates, *embedded);
  // The bindings are written by now and are not undone; a cancel here skips only the saving of
  // embeddings and boxes.
  if (_cancelRequested) {
    _emitFinal(cancelled);
    co_return false;
  }
  _emitPhaseProgress(QStringLiteral("正在保存人物…"), saveAt, 0, 1);
  // The last point at which a cancel stops the run; after it, the write and the done message go
  // through.
  if (_cancelRequested) {
    _emitFinal(cancelled);
    co_return false;
  }
  co_await _storePhotoFaces(std::move(candidates), std::move(*embedded));
  co_await _finishWith(QString::fromUtf8(gpr_final_message::kDone));
  co_return true;
}

// Every candidate's embedding and chosen box in one write: nothing is awaited between them, so a cancel
// can only come before or after the whole step.
QCoro::Task<> GprProjectDetailController::_storePhotoFaces(std::vector<GprIdImage> photos,
                                                           std::vector<PhotoFace> faces) {
  std::vector<GprIdImageClusterUpdate> updates;
  // Each photo is joined to its face by index, and the loop ends with the shorter list.
  for (std::size_t j = 0; j < photos.size() && j < faces.size(); ++j) {
    // The values began as floats and were widened to double for the matching, so narrowing them
    // again loses nothing.
    const std::vector<float> values(faces[j].embedding.begin(), faces[j].embedding.end());
    updates.push_back({photos[j].id, gprEncodeEmbedding(values), faces[j].box});
  }
  co_await _store().updateIdImagesClusterFields(std::move(updates));
}
