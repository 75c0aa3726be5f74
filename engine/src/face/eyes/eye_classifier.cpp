/*
 * Turns an eye crop into open and closed probabilities. run_eye_classifier leads the way: it
 * checks the size, resamples the crop to the classifier's side, builds the normalised tensor, runs
 * the session under GPU recovery and applies a softmax to the output. The resampling computes its
 * source positions and weights once per axis and reuses them for all pixels.
 */
#include "face/eyes/eye_classifier.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "image/imagenet_tensor.h"
#include "image/rounded_sample.h"
#include "models/registry/gpu_recovery.h"
#include "models/session_runner.h"

namespace engine {
namespace {

constexpr std::string_view kModelId = "eye_classifier";

// The two source neighbours of one output position and the weight of the second.
struct Tap {
  uint32_t first;
  uint32_t second;
  float weight;
};

// Halving 448 to 224 puts output 0 at 0.5 × 2 - 0.5 = 0.5, an even blend of pixels 0 and 1. The
// source length must be at least 1, or there is no valid index to clamp to.
std::vector<Tap> bilinear_taps(uint32_t source_length, uint32_t target_length) {
  const float scale = static_cast<float>(source_length) / static_cast<float>(target_length);
  const auto last = static_cast<int64_t>(source_length) - 1;
  std::vector<Tap> taps(target_length);
  for (uint32_t d = 0; d < target_length; ++d) {
    const float position = (static_cast<float>(d) + 0.5f) * scale - 0.5f;
    const float floor = std::floor(position);
    // Signed, because enlarging puts the first position below zero: from 112 to 224 it is -0.25,
    // whose floor is -1. Both neighbours then clamp to pixel 0, so the weight no longer matters.
    const auto i0 = static_cast<int64_t>(floor);
    taps[d] = Tap{static_cast<uint32_t>(std::min(std::max<int64_t>(i0, 0), last)),
                  static_cast<uint32_t>(std::min(std::max<int64_t>(i0 + 1, 0), last)), position - floor};
  }
  return taps;
}

// One output column's two source pixels as byte offsets into a row, with the weights of the first and second.
struct ColumnPair {
  size_t left;
  size_t right;
  float keep;
  float weight;
};

}  // namespace

Rgb8Image resize_for_eye_classifier(const Rgb8Image& image) {
  constexpr uint32_t side = kEyeClassifierSide;
  // The early return also keeps a crop of the right size free of any rounding.
  if (image.width == side && image.height == side) return image;
  const auto columns = bilinear_taps(image.width, side);
  const auto rows = bilinear_taps(image.height, side);
  // Byte offsets of each output column's two source pixels, and their weights, once for all rows.
  std::vector<ColumnPair> pairs(side);
  for (uint32_t x = 0; x < side; ++x) {
    pairs[x] = ColumnPair{size_t{columns[x].first} * 3, size_t{columns[x].second} * 3, 1 - columns[x].weight,
                          columns[x].weight};
  }
  Rgb8Image out{side, side, std::vector<uint8_t>(size_t{side} * side * 3)};
  const size_t stride = size_t{image.width} * 3;
  uint8_t* dst = out.pixels.data();
  for (uint32_t y = 0; y < side; ++y) {
    const Tap& row = rows[y];
    const uint8_t* upper = image.pixels.data() + row.first * stride;
    const uint8_t* lower = image.pixels.data() + row.second * stride;
    const float keep = 1 - row.weight;
    for (const ColumnPair& pair : pairs) {
      // `dst` runs on through the whole image, which works because the output rows lie back to
      // back without padding.
      for (uint32_t c = 0; c < 3; ++c, ++dst) {
        // Blends along the row first, then between the rows, and rounds only the final value, so
        // no error builds up from rounding in between.
        const float top = static_cast<float>(upper[pair.left + c]) * pair.keep +
                          static_cast<float>(upper[pair.right + c]) * pair.weight;
        const float bottom = static_cast<float>(lower[pair.left + c]) * pair.keep +
                             static_cast<float>(lower[pair.right + c]) * pair.weight;
        *dst = rounded_byte(top * keep + bottom * row.weight);
      }
    }
  }
  return out;
}

std::vector<float> eye_classifier_tensor(const Rgb8Image& image) { return imagenet_planar_tensor(image); }

std::expected<EyeProbabilities, EngineError> eye_probabilities_from_output(std::span<const float> output) {
  if (output.size() < 2) return std::unexpected(EngineError{fmt::format("模型输出格式错误: len={}", output.size()), {}});
  // Taking the larger output off both leaves the softmax unchanged but keeps each exponent at 0 or
  // below, so exp cannot overflow and the sum is at least 1. Outputs 2 and 0 give 1 and 0.135,
  // thus closed 0.88 and open 0.12.
  const float top = std::max(output[0], output[1]);
  const float closed = std::exp(output[0] - top);
  const float open = std::exp(output[1] - top);
  const float sum = closed + open;
  return EyeProbabilities{.open = open / sum, .closed = closed / sum};
}

// `tensor` must hold 3 × 224 × 224 = 150528 values to match the stated shape. It is copied into
// the input, so the caller's values survive the run.
std::expected<std::vector<float>, std::string> run_session_eye_classifier(SessionSlotCell& slot,
                                                                         std::span<const float> tensor) {
  return run_session_single_input(
      slot, ModelInputTensor{{1, 3, kEyeClassifierSide, kEyeClassifierSide}, {tensor.begin(), tensor.end()}});
}

std::expected<EyeProbabilities, EngineError> run_eye_classifier(SessionSlotCell& slot, const Rgb8Image& image) {
  // Must come before the resize, whose neighbour indexes need at least one pixel on each axis.
  if (image.width == 0 || image.height == 0) {
    return std::unexpected(EngineError{fmt::format("输入图像尺寸无效: {}x{}", image.width, image.height), {}});
  }
  const std::vector<float> tensor = eye_classifier_tensor(resize_for_eye_classifier(image));
  // The tensor is built outside the lambda, so running the lambda again would not repeat the
  // resize.
  auto output = run_with_gpu_recovery(kModelId, [&] { return run_session_eye_classifier(slot, tensor); });
  if (!output) return std::unexpected(std::move(output.error()));
  return eye_probabilities_from_output(*output);
}

// An empty crop and a failed session both come back as nothing; a caller that must tell them apart
// needs run_eye_classifier.
std::optional<EyeProbabilities> classify_eye_crop(SessionSlotCell& slot, const Rgb8Image& crop) {
  auto probabilities = run_eye_classifier(slot, crop);
  if (!probabilities) return std::nullopt;
  return *probabilities;
}

}  // namespace engine
