/*
 * Turns rough face points into the refined set in four steps: crop the face, run the landmark
 * model on the crop, check the output length, and project each point back to the photo. The crop's
 * `to_photo` matrix ties the first step to the last, so both must use the same crop. The first
 * failing step ends the call with its error.
 */
#include "live_portrait/lp_landmark.h"

#include <chrono>

#include <fmt/format.h>

#include "live_portrait/face_crop.h"
#include "runtime/logging.h"

namespace engine {

namespace {

constexpr float kLpLandmarkCropScale = 1.5f;
constexpr float kLpLandmarkVerticalShift = -0.1f;

}  // namespace

std::expected<LpArray, std::string> lp_landmark_input(const Rgb8Image& crop) {
  if (crop.width != kLpLandmarkSide || crop.height != kLpLandmarkSide) {
    return std::unexpected(fmt::format("landmark 输入须 {}×{}，当前 {}×{}", kLpLandmarkSide, kLpLandmarkSide, crop.width,
                                       crop.height));
  }
  // The crop interleaves its channels and the model wants them in planes, so channel c of pixel i
  // goes from byte 3i + c to c · 50176 + i. The green of pixel 1, byte 4, lands at 50177.
  constexpr size_t plane = size_t{kLpLandmarkSide} * kLpLandmarkSide;
  LpArray input{{1, 3, kLpLandmarkSide, kLpLandmarkSide}, std::vector<float>(3 * plane)};
  for (size_t i = 0; i < plane; ++i) {
    for (size_t c = 0; c < 3; ++c) input.values[c * plane + i] = static_cast<float>(crop.pixels[3 * i + c]) / 255.0f;
  }
  return input;
}

std::expected<std::vector<FacePoint>, EngineError> lp_refine_crop_points(SessionSlotCell& landmark_slot,
                                                                         const Rgb8Image& image,
                                                                         std::span<const FacePoint> points_106) {
  const FaceAnchor anchor = face_anchor_from_landmarks(points_106, kLpLandmarkCropScale, kLpLandmarkVerticalShift);
  auto crop = lp_crop_matrix(image, {anchor.centre_x, anchor.centre_y}, anchor.width, kLpLandmarkSide, anchor.angle);
  if (!crop) return std::unexpected(std::move(crop.error()));
  auto input = lp_landmark_input(crop->crop);
  if (!input) return std::unexpected(EngineError{std::move(input.error()), {}});
  const auto start = std::chrono::steady_clock::now();
  auto output = lp_run_guarded([&] { return lp_run_landmark_model(landmark_slot, *input); });
  if (!output) return std::unexpected(std::move(output.error()));
  log_debug(kLpLogModule, "[ogp][lp_landmark] onnx 输出 dim={} 耗时_ms={}", output->size(),
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  // The loop below reads up to index 2 · 202 + 1 = 405, so a shorter output must stop here.
  if (output->size() < kLpLandmarkMinValues) {
    return std::unexpected(
        EngineError{fmt::format("landmark.onnx 输出长度 {} < {}", output->size(), kLpLandmarkMinValues), {}});
  }
  std::vector<FacePoint> points;
  points.reserve(kLpCropPointCount);
  const float side = static_cast<float>(kLpLandmarkSide);
  for (size_t i = 0; i < kLpCropPointCount; ++i) {
    // The model gives x, y pairs as fractions of the crop side: 0.5 becomes crop pixel 112 before
    // the matrix takes it to the photo.
    points.push_back(map_point_projective(crop->to_photo, {(*output)[2 * i] * side, (*output)[2 * i + 1] * side}));
  }
  return points;
}

}  // namespace engine
