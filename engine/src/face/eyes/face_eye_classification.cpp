#include "face/eyes/face_eye_classification.h"

#include <cmath>

#include "face/alignment/affine_transform.h"
#include "face/alignment/square_crop.h"
#include "face/eyes/eye_crop_geometry.h"
#include "face/eyes/eye_segmentation.h"
#include "face/recognition/arcface_template.h"
#include "runtime/saturating_cast.h"

namespace engine {
namespace {

constexpr uint32_t kAlignedSide = kFaceMeshSide;
constexpr std::array<uint8_t, 3> kGreyBorder{128, 128, 128};
constexpr size_t kLandmarksNeeded = 467;
constexpr float kSubjectCut = 0.5f;

// The five-point template of the 112 face scaled to the aligned side.
const FivePointTemplate& aligned_template() {
  static const FivePointTemplate scaled = arcface_template_for(kAlignedSide);
  return scaled;
}

// Degenerate key points leave the crop unaligned rather than failing the face.
AffineMatrix alignment_matrix(const FaceLandmark& keypoints) {
  auto matrix = similarity_to_template(keypoints, aligned_template());
  return matrix ? *matrix : kIdentityAffine;
}

// The caller's crop of the face when it prepared one, else one cut here and kept in `own`.
const FaceRoiCrop* context_crop(size_t face_index, const DetectedFace& face, const Rgb8Image& image,
                                std::span<const FaceRoiCrop> prepared_crops, std::optional<FaceRoiCrop>& own) {
  if (face_index < prepared_crops.size()) return &prepared_crops[face_index];
  auto crop = crop_face_context_square(image, face);
  if (!crop) return nullptr;
  own = std::move(*crop);
  return &*own;
}

struct EyeContour {
  std::array<FacePoint, 16> points;
  FacePoint corner_a;
  FacePoint corner_b;
};

EyeContour eye_contour(const std::vector<FaceMeshPoint>& mesh, const EyeLandmarkSet& eye) {
  auto at = [&](size_t index) { return FacePoint{mesh[index].x, mesh[index].y}; };
  EyeContour contour{};
  for (size_t i = 0; i < eye.contour.size(); ++i) contour.points[i] = at(eye.contour[i]);
  contour.corner_a = at(eye.aspect_points[0]);
  contour.corner_b = at(eye.aspect_points[1]);
  return contour;
}

std::optional<EyeBox> eye_box(const std::vector<FaceMeshPoint>& mesh, const EyeLandmarkSet& eye) {
  const EyeContour contour = eye_contour(mesh, eye);
  return eye_box_from_contour(contour.points, contour.corner_a, contour.corner_b);
}

// An eye box of the aligned face in photo pixels.
bridge::ClosedEyeRegion region_in_photo(const EyeBox& box, const AffineMatrix& inverse, const FaceRoiCrop& crop) {
  const bridge::ClosedEyeRegion in_crop = eye_box_to_roi_rect(box, inverse);
  const float scale = static_cast<float>(crop.side) / static_cast<float>(kRoiSide);
  return {in_crop.x * scale + static_cast<float>(crop.left), in_crop.y * scale + static_cast<float>(crop.top),
          in_crop.width * scale, in_crop.height * scale};
}

}  // namespace

FaceLandmark default_keypoints_on_box(const FaceBox& box) {
  auto at = [&](float fx, float fy) { return FacePoint{box.x + fx * box.width, box.y + fy * box.height}; };
  return FaceLandmark{at(0.35f, 0.38f), at(0.65f, 0.38f), at(0.5f, 0.55f), at(0.38f, 0.78f), at(0.62f, 0.78f), {}};
}

bool point_on_subject(const SaliencyMap& map, uint32_t width, uint32_t height, FacePoint point) {
  if (width == 0 || height == 0 || map.width == 0 || map.height == 0) return false;
  auto cell = [](uint32_t cells, float position, uint32_t extent) {
    const float scaled = std::floor(static_cast<float>(cells) * position / static_cast<float>(extent));
    // A point left of or above the photo reads the first cell.
    return static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(saturate_i64(scaled), 0), cells - 1));
  };
  const size_t column = cell(map.width, point.x, width);
  const size_t row = cell(map.height, point.y, height);
  return !(map.values[row * map.width + column] < kSubjectCut);
}

EyeVerdict eye_verdict(const EyeProbabilities& first, const EyeProbabilities& second, float threshold) {
  return {std::min(first.open, second.open), threshold < first.closed && threshold < second.closed};
}

FaceEyeResult classify_face_eyes(size_t face_index, const DetectedFace& face, const Rgb8Image& image,
                                 std::span<const FaceRoiCrop> prepared_crops, float threshold, uint32_t image_width,
                                 uint32_t image_height, const SaliencyMap* saliency, const EyeModels& models) {
  FaceEyeResult result;
  result.bbox = face.box;
  std::optional<FaceRoiCrop> own_crop;
  const FaceRoiCrop* crop = context_crop(face_index, face, image, prepared_crops, own_crop);
  if (crop == nullptr) {
    result.on_subject = false;
    return result;
  }

  DetectedFace keyed = face;
  if (!keyed.landmarks) keyed.landmarks = default_keypoints_on_box(face.box);
  const DetectedFace in_roi = face_into_roi_1024(keyed, SquareRegion{crop->left, crop->top, crop->side});
  const FaceLandmark& keypoints = *in_roi.landmarks;

  if (saliency != nullptr) {
    const float scale = static_cast<float>(crop->side) / static_cast<float>(kRoiSide);
    const FacePoint eyes_mid{(keypoints.left_eye.x + keypoints.right_eye.x) / 2,
                             (keypoints.left_eye.y + keypoints.right_eye.y) / 2};
    const FacePoint in_photo{eyes_mid.x * scale + static_cast<float>(crop->left),
                             eyes_mid.y * scale + static_cast<float>(crop->top)};
    result.on_subject = point_on_subject(*saliency, image_width, image_height, in_photo);
  }

  const AffineMatrix matrix = alignment_matrix(keypoints);
  const AffineMatrix inverse = inverse_or_identity(matrix);
  const auto aligned = warp_affine_rgb(crop->image, matrix, kAlignedSide, kAlignedSide, kGreyBorder);
  if (!aligned || models.face_mesh == nullptr) return result;

  const auto mesh = eye_segmentation_for_face(*models.face_mesh->slot, *aligned);
  if (!mesh || mesh->size() < kLandmarksNeeded) return result;

  const auto first_box = eye_box(*mesh, kFirstEye);
  if (!first_box) return result;
  const auto second_box = eye_box(*mesh, kSecondEye);
  if (!second_box) return result;

  const auto first_crop = crop_eye_square(*aligned, *first_box);
  const auto second_crop = first_crop ? crop_eye_square(*aligned, *second_box) : std::nullopt;
  if (!second_crop) return result;

  const auto first = classify_eye_crop(*models.classifier.slot, *first_crop);
  const auto second = first ? classify_eye_crop(*models.classifier.slot, *second_crop) : std::nullopt;
  if (!second) return result;

  const EyeVerdict verdict = eye_verdict(*first, *second, threshold);
  result.min_open_prob = verdict.min_open_prob;
  result.closed = verdict.closed;
  if (result.closed) {
    result.closed_regions = {region_in_photo(*first_box, inverse, *crop), region_in_photo(*second_box, inverse, *crop)};
  }
  return result;
}

}  // namespace engine
