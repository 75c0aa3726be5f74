#include "portrait_retouching/eye_enhancement/eye_brightening.h"

#include <algorithm>
#include <expected>
#include <string>

#include "portrait_retouching/eye_enhancement/eye_passes.h"
#include "portrait_retouching/retouch_log.h"
#include "portrait_retouching/shared/saturating_cast.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr float kEyeWhiteFactor = 0.35f;
constexpr float kEyeIrisFactor = 0.5f;
constexpr float kEyeSharpenFactor = 0.5f * 0.2f;

uint32_t roi_bound(float value, uint32_t size) {
  return saturating_u32(std::min(std::max(value, 0.0f), static_cast<float>(size - 1)));
}

// The three passes of one eye on `image`, each on the previous one's result.
std::expected<WorkingRgb, std::string> brighten_one_eye(WorkingRgb image, const EyeRegionMasks& eye,
                                                        const MaskRect& roi, float white_base, float iris_base) {
  const float white = white_base * eye.openness;
  const float iris = iris_base * eye.openness;
  const float sharpen = (white + iris) * kEyeSharpenFactor;
  if (white > 0.0f) {
    auto next = eye_brighten_lab_b(image, eye.white_mask, roi, white);
    if (!next) return next;
    image = std::move(*next);
  }
  if (iris > 0.0f) {
    auto next = eye_brighten_lab_a(image, eye.iris_mask, roi, iris);
    if (!next) return next;
    image = std::move(*next);
  }
  if (sharpen > 0.0f) {
    auto next = eye_sharpen_cpu(image, eye.eye_mask, roi, sharpen);
    if (!next) return next;
    image = std::move(*next);
  }
  return image;
}

}  // namespace

MaskRect eye_brightening_roi(const FaceBox& box, uint32_t width, uint32_t height) {
  const float cx = box.x + box.width / 2.0f;
  const float cy = box.y + box.height / 2.0f;
  const float half = std::max(box.width, box.height) * 1.6f * 0.5f;
  return {roi_bound(cy - half, height), roi_bound(cy + half, height), roi_bound(cx - half, width),
          roi_bound(cx + half, width)};
}

WorkingRgb run_eye_brightening(std::span<const RetouchFace> faces, std::span<const std::optional<FaceCache>> caches,
                               WorkingRgb image, float degree) {
  if (degree <= 0.0f || image.width == 0 || image.height == 0) return image;
  const float white_base = degree * kEyeWhiteFactor;
  const float iris_base = white_base * kEyeIrisFactor;
  for (std::size_t k = 0; k < faces.size(); ++k) {
    if (k >= caches.size() || !caches[k] || !caches[k]->first_eye || !caches[k]->second_eye) continue;
    const MaskRect roi = eye_brightening_roi(faces[k].box, image.width, image.height);
    std::expected<WorkingRgb, std::string> face_result = image;
    for (const EyeRegionMasks* eye : {&*caches[k]->first_eye, &*caches[k]->second_eye}) {
      if (!eye->valid || !face_result) continue;
      face_result = brighten_one_eye(std::move(*face_result), *eye, roi, white_base, iris_base);
    }
    if (!face_result) {
      log_warn(kRetouchLogModule, "人脸 {} 亮眼失败: {}", k + 1, face_result.error());
      continue;
    }
    image = std::move(*face_result);
  }
  return image;
}

}  // namespace engine
