#include "face_restoration/face_alignment.h"

#include <algorithm>
#include <cmath>

#include "face/landmark/landmark_106.h"
#include "face_restoration/perf.h"
#include "models/registry/loaded_models.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr uint32_t kMinRefinementSide = 48;
constexpr float kMinRefinementRadius = 16.0f;

uint32_t inside(long long start, uint32_t side, uint32_t limit) {
  return static_cast<uint32_t>(std::clamp<long long>(start, 0, static_cast<long long>(limit) - side));
}

FacePoint mean_of(const std::vector<FacePoint>& p, std::initializer_list<size_t> indices) {
  FacePoint m;
  for (size_t i : indices) m.x += p[i].x, m.y += p[i].y;
  return {m.x / static_cast<float>(indices.size()), m.y / static_cast<float>(indices.size())};
}

std::optional<FaceLandmark> refined_points(const Rgb8Image& image, const DetectedFace& face) {
  const auto model = get_loaded_model_as<ModelKind::landmark_106>(kLandmark106ModelId);
  if (!model) return std::nullopt;
  const WholeMs elapsed;
  const SquareRegion square = refinement_square(face.box, image.width, image.height);
  auto crop = crop_square_to_1024_rgb8(image, square);
  if (!crop) return std::nullopt;
  auto points = align_face_from_landmark106(*model, *crop, face_into_roi_1024(face, square));
  if (!points || points->size() < kLandmark106Points) return std::nullopt;
  const float scale = static_cast<float>(square.side) / static_cast<float>(kRoiSide);
  for (FacePoint& p : *points) p = {static_cast<float>(square.x) + p.x * scale, static_cast<float>(square.y) + p.y * scale};
  log_info(kFaceRestorationLogModule, "[fr_perf] 对齐使用 106 点精修五点 {}ms", elapsed.count());
  return five_points_of_106(*points);
}

}  // namespace

SquareRegion refinement_square(const FaceBox& box, uint32_t image_width, uint32_t image_height) {
  const float radius = std::max(std::max(box.width, box.height) / 2.0f, kMinRefinementRadius);
  const auto wanted = static_cast<uint32_t>(
      std::ceil(2.0f * std::max(radius + box.width / 2.0f, radius + box.height / 2.0f)));
  const uint32_t side = std::min({std::max(wanted, kMinRefinementSide), image_width, image_height});
  const float half = static_cast<float>(side) / 2.0f;
  const long long left = std::llround(box.x + box.width / 2.0f - half);
  const long long top = std::llround(box.y + box.height / 2.0f - half);
  return {inside(left, side, image_width), inside(top, side, image_height), side};
}

FaceLandmark five_points_of_106(const std::vector<FacePoint>& p) {
  FaceLandmark five;
  five.left_eye = mean_of(p, {33, 35, 39, 40});
  five.right_eye = mean_of(p, {87, 89, 93, 94});
  five.nose = p[86];
  five.left_mouth = p[52];
  five.right_mouth = p[61];
  return five;
}

std::expected<FaceLandmark, EngineError> face_five_points(const Rgb8Image& image, const DetectedFace& face) {
  if (auto refined = refined_points(image, face)) return *refined;
  if (!face.landmarks) return std::unexpected(EngineError{"人脸没有关键点信息", {}});
  FaceLandmark five = *face.landmarks;
  five.points.reset();
  return five;
}

}  // namespace engine
