#include "optimal_group_photo/landmark_points.h"

#include <fmt/format.h>

#include "face/detection/face_context_square.h"
#include "face/landmark/landmark_106.h"
#include "models/registry/loaded_models.h"
#include "optimal_group_photo/landmark_enrichment.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kFusionTraceLogModule = "vexilo_ai_native::optimal_group_photo::fusion";

}  // namespace

std::vector<FacePoint> pick_landmark_points(std::span<const size_t> indices, std::span<const FacePoint> landmarks) {
  std::vector<FacePoint> out;
  out.reserve(indices.size());
  for (size_t i : indices) out.push_back(landmarks[i]);
  return out;
}

bool carries_landmarks_106(const DetectedFace& face) {
  return face.landmarks && face.landmarks->points && face.landmarks->points->size() == kLandmark106Points;
}

std::expected<std::vector<FacePoint>, EngineError> detect_face_landmarks_106(const DetectedFace& face,
                                                                             std::string_view label,
                                                                             const Rgb8Image& image) {
  if (carries_landmarks_106(face)) {
    log_debug(kFusionTraceLogModule, "[ogp_fuse_trace] landmarks: {} source=cached_106", label);
    return *face.landmarks->points;
  }
  log_debug(kFusionTraceLogModule, "[ogp_fuse_trace] landmarks: {} source=landmark_106_model (无缓存 106)", label);
  const auto model = get_loaded_model_as<ModelKind::landmark_106>(kLandmark106ModelId);
  if (!model) return std::unexpected(missing_landmarks_106_error(label));
  const auto crop = crop_face_context_square(image, face);
  if (!crop) return std::unexpected(crop.error());
  auto points = landmarks_106_in_crop(*model, *crop, face);
  if (!points) return points;
  if (points->size() != kLandmark106Points) {
    return std::unexpected(EngineError{fmt::format("需要 106 个关键点，当前 {}", points->size()), {}});
  }
  return points;
}

EngineError missing_landmarks_106_error(std::string_view label) {
  return EngineError{
      fmt::format("{}：无 106 点缓存且 landmark_106 未加载（启动时应已加载 antelope 关键点模型）", label), {}};
}

}  // namespace engine
