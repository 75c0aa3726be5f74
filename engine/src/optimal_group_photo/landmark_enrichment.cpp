#include "optimal_group_photo/landmark_enrichment.h"

#include <string>
#include <utility>

#include "face/alignment/square_crop.h"
#include "face/landmark/landmark_106.h"
#include "image/open_image.h"
#include "image/rgb8_image.h"
#include "models/registry/loaded_models.h"

namespace engine {
namespace {

FacePoint point_in_box(const FaceBox& box, float fx, float fy) {
  return {box.x + fx * box.width, box.y + fy * box.height};
}

bool has_106_points(const DetectedFace& face) {
  return face.landmarks->points && face.landmarks->points->size() == kLandmark106Points;
}

}  // namespace

FaceLandmark default_five_points(const FaceBox& box) {
  return {point_in_box(box, 0.35f, 0.38f), point_in_box(box, 0.65f, 0.38f), point_in_box(box, 0.5f, 0.55f),
          point_in_box(box, 0.38f, 0.78f), point_in_box(box, 0.62f, 0.78f), std::nullopt};
}

FacePoint crop_point_to_photo(FacePoint point, const FaceRoiCrop& crop) {
  // side / 1024 as a product: exact in single precision.
  const float scale = static_cast<float>(crop.side) * 0.0009765625f;
  return {static_cast<float>(crop.left) + point.x * scale, static_cast<float>(crop.top) + point.y * scale};
}

std::expected<std::vector<FacePoint>, EngineError> landmarks_106_in_crop(const SquareInputModel& model,
                                                                         const FaceRoiCrop& crop,
                                                                         const DetectedFace& face) {
  DetectedFace in_crop = face_into_roi_1024(face, {crop.left, crop.top, crop.side});
  if (!in_crop.landmarks) in_crop.landmarks = default_five_points(in_crop.box);
  auto points = align_face_from_landmark106(model, crop.image, in_crop);
  if (!points) return std::unexpected(std::move(points.error()));
  for (FacePoint& point : *points) point = crop_point_to_photo(point, crop);
  return points;
}

void landmarks_106_for_face(const SquareInputModel& model, const FaceRoiCrop& crop, DetectedFace& face) {
  if (!face.landmarks) face.landmarks = default_five_points(face.box);
  if (has_106_points(face)) return;
  auto points = landmarks_106_in_crop(model, crop, face);
  if (points) face.landmarks->points = std::move(*points);
}

std::expected<bridge::ImageFaceResult, EngineError> enrich_faces_with_landmarks_106(bridge::ImageFaceResult result) {
  if (result.faces.empty()) return result;
  const auto model = get_loaded_model_as<ModelKind::landmark_106>(kLandmark106ModelId);
  if (!model) return std::unexpected(EngineError{std::string(kLandmark106NotLoaded), {}});
  auto opened = open_image(result.image_path);
  if (!opened) return std::unexpected(std::move(opened.error()));
  const Rgb8Image photo = to_rgb8(std::move(*opened));
  for (DetectedFace& face : result.faces) {
    const auto crop = crop_face_context_square(photo, face);
    if (crop) landmarks_106_for_face(*model, *crop, face);
  }
  return result;
}

}  // namespace engine
