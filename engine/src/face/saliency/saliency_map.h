// The subject map of a photo at working size, and the arithmetic that brings a photo into the saliency
// model's 320 × 320 input and its output back to working size.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "image/rgb8_image.h"

namespace engine {

inline constexpr uint32_t kSaliencyInputSide = 320;
inline constexpr uint32_t kSaliencyWorkingMaxSide = 1024;

// width × height values, rows from the top, each in 0..1 (0 background, 1 subject). Photo position
// (x, y) is map position (x × width / photo width, y × height / photo height).
struct SaliencyMap {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<float> values;
};

struct SaliencySize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const SaliencySize&) const = default;
};

// The photo scaled to a long side of at most 1024, never enlarged; each side at least 1.
SaliencySize saliency_working_size(uint32_t width, uint32_t height);

// Where the working image sits in the model input: resized to new_width × new_height and centred.
struct SaliencyLetterbox {
  uint32_t new_width = 0;
  uint32_t new_height = 0;
  uint32_t pad_x = 0;
  uint32_t pad_y = 0;
  bool operator==(const SaliencyLetterbox&) const = default;
};

SaliencyLetterbox saliency_letterbox(SaliencySize working);

// The [1,3,320,320] input: the working image resized with Lanczos3 onto a (124, 116, 104) canvas, planar
// R, G, B, each value (v / 255 − mean) / std with the ImageNet mean and deviation.
std::vector<float> saliency_input_tensor(const Rgb8Image& working, const SaliencyLetterbox& letterbox);

// The model's 320 × 320 output sampled back to working size by nearest neighbour from the unpadded area,
// each value clamped to 0..1 (a value that is not a number counts as 0). Fails when the output holds
// fewer than 320 × 320 values.
std::expected<SaliencyMap, std::string> sample_saliency_output(std::span<const float> output, SaliencySize working,
                                                               const SaliencyLetterbox& letterbox);

}  // namespace engine
