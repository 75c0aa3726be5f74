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

namespace {
constexpr double kPhotoSimilarity = 0.9;
constexpr float kPhotoFaceQuality = 0.4F;
}  // namespace

bool GprProjectDetailController::idStoredPathIsSynthesizedPortraitFromGroup(const QString& storedPath) {
  const QString trimmed = storedPath.trimmed();
  return trimmed.isEmpty() || QFileInfo(trimmed).fileName().startsWith(QStringLiteral("from_group_face_"));
}

QCoro::Task<std::optional<std::vector<GprProjectDetailController::PhotoFace>>> GprProjectDetailController::_embedPhotos(
    std::vector<GprIdImage> photos, double spanStart, double spanEnd, bool largestFace) {
  GprFacePipelineRequest request;
  for (const GprIdImage& photo : photos) request.paths.append(photo.storedPath);
  request.similarityThreshold = kPhotoSimilarity;
  request.singlePersonPhotos = true;
  request.options.enableSaliencyDetection = false;
  request.options.useWholeImageIfNoFace = true;
  request.options.faceQualityThreshold = kPhotoFaceQuality;
  const auto count = static_cast<std::int64_t>(photos.size());
  EngineStreamScope stream(*this);
  GprFacePipelineCalls calls;
  calls.streamStarted = [&stream](std::function<void()> cancel) { stream.setCancel(std::move(cancel)); };
  calls.onItem = [this, count, spanStart, spanEnd](const bridge::ClusterProgress& item) {
    if (_cancelRequested) return false;
    _emitProgress(gprMatchingFaceProgressLabel(item, count), true,
                  spanStart + (spanEnd - spanStart) * gprClusterProgress01(item));
    return true;
  };
  calls.stillWanted = [this] { return !_cancelRequested; };
  const std::optional<bridge::ClusterResult> result = co_await _engine().runFacePipeline(request, calls);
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
  if (std::ranges::none_of(faces, [](const GprGroupFace& face) { return !face.idImageId; })) {
    _showInfoBar(QStringLiteral("提示"), QStringLiteral("合影中暂无可绑定的人脸框"), InfoBarSeverity::Warning);
    _emitFinal(QString::fromUtf8(gpr_final_message::kDone));
    co_return;
  }
  std::vector<GprIdImage> candidates;
  for (const GprIdImage& photo : photos) {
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

  faces = co_await _store().listGroupFaces(projectId);
  std::vector<const GprGroupFace*> unbound;
  std::vector<std::vector<float>> faceEmbeddings;
  for (const GprGroupFace& face : faces) {
    if (face.idImageId) continue;
    unbound.push_back(&face);
    faceEmbeddings.push_back(gprFaceEmbeddingFromFeature(face.feature));
  }
  std::vector<std::vector<double>> photoEmbeddings;
  for (const PhotoFace& photo : *embedded) photoEmbeddings.push_back(photo.embedding);
  const std::vector<GprFaceAssignment> assigned = gprUniquePhotoPerFace(faceEmbeddings, photoEmbeddings);
  _emitPhaseProgress(QStringLiteral("与合影人脸匹配…"), assignAt, 0, 1);
  for (std::size_t i = 0; i < unbound.size(); ++i) {
    if (!assigned[i].photo) continue;
    const GprIdImage& photo = candidates[*assigned[i].photo];
    co_await _store().updateGroupFaceMatch(unbound[i]->id, photo.id, assigned[i].similarity, photo.displayName);
  }
  _emitPhaseProgress(QStringLiteral("正在保存人物…"), saveAt, 0, 1);
  for (std::size_t j = 0; j < candidates.size() && !_cancelRequested; ++j) {
    std::vector<float> values((*embedded)[j].embedding.begin(), (*embedded)[j].embedding.end());
    co_await _store().updateIdImageClusterFields(candidates[j].id, gprEncodeEmbedding(values), (*embedded)[j].box);
  }
  co_await _finishWith(QString::fromUtf8(gpr_final_message::kDone));
  if (page) _showInfoBar(QStringLiteral("成功"), QStringLiteral("匹配完成"), InfoBarSeverity::Success);
}
