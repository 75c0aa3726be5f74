/*
 * Locates 106 landmarks on a square face crop and, for a face still in its photo, carries them
 * back to photo pixels. The photo route aligns the face, hands the crop to the model step and
 * undoes the alignment on the points it gets. The model step checks the crop, builds the tensor,
 * runs it and decodes the output. A failed step returns its error at once, and no state is kept
 * between calls.
 */
#include "face/landmark/landmark_106.h"

#include <fmt/core.h>

#include "face/alignment/affine_transform.h"
#include "face/recognition/arcface_template.h"
#include "models/session_runner.h"

namespace engine {
namespace {

// Planar B, G, R of the raw byte values.
std::vector<float> landmark_tensor(const Rgb8Image& crop) {
  const size_t plane = size_t{crop.width} * crop.height;
  std::vector<float> tensor(3 * plane);
  for (size_t i = 0; i < plane; ++i) {
    // Interleaved pixels become separate planes in reversed channel order. In a crop of 2 pixels,
    // channel 0 of pixel 1 is read from pixels[3] and written to tensor[2 * 2 + 1], which is
    // tensor[5].
    for (size_t c = 0; c < 3; ++c) tensor[(2 - c) * plane + i] = static_cast<float>(crop.pixels[i * 3 + c]);
  }
  return tensor;
}

FacePoint transform(const AffineMatrix& m, FacePoint p) {
  return {m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]};
}

}  // namespace

std::expected<std::vector<FacePoint>, std::string> landmark_106_points(std::span<const float> output, uint32_t side) {
  // The loop below reads up to index 211 without further checks, so the length has to be exact.
  if (output.size() != 2 * kLandmark106Points) {
    return std::unexpected(fmt::format("2D106 输出长度错误: 期望212，实际{}", output.size()));
  }
  const float s = static_cast<float>(side);
  std::vector<FacePoint> points(kLandmark106Points);
  for (size_t k = 0; k < kLandmark106Points; ++k) {
    // With a side of 100, the value 0.5 becomes 75. Values outside −1..1 are not clamped and give
    // points outside the crop.
    points[k] = {(output[2 * k] + 1.0f) * 0.5f * s, (output[2 * k + 1] + 1.0f) * 0.5f * s};
  }
  return points;
}

std::expected<std::vector<FacePoint>, EngineError> run_landmark_106(const SquareInputModel& model,
                                                                    const Rgb8Image& crop) {
  const uint32_t side = model.input_size;
  // The tensor is filled from the crop's size but its shape is declared from the model's side, so
  // the two must agree.
  if (crop.width != side || crop.height != side) {
    return std::unexpected(
        EngineError{fmt::format("2D106 输入须为 {}×{}，当前 {}×{}", side, side, crop.width, crop.height), {}});
  }
  const ModelInputTensor input{{1, 3, side, side}, landmark_tensor(crop)};
  const auto output = run_single_input_model(kLandmark106ModelId, *model.slot, input);
  if (!output) return std::unexpected(output.error());
  auto points = landmark_106_points(*output, side);
  if (!points) return std::unexpected(EngineError{std::move(points.error()), {}});
  return std::move(*points);
}

std::expected<std::vector<FacePoint>, EngineError> align_face_from_landmark106(const SquareInputModel& model,
                                                                               const Rgb8Image& photo,
                                                                               const DetectedFace& face) {
  // Template and crop take the same side, the one run_landmark_106 demands.
  auto aligned = align_face_five_points(photo, face, arcface_template_for(model.input_size), model.input_size);
  if (!aligned) return std::unexpected(std::move(aligned.error()));
  auto points = run_landmark_106(model, aligned->image);
  if (!points) return points;
  // The alignment matrix leads from photo to crop, so its inverse is what brings the points back.
  const AffineMatrix back = inverse_or_identity(aligned->matrix);
  for (FacePoint& point : *points) point = transform(back, point);
  return points;
}

}  // namespace engine
