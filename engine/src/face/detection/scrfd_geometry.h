// The arithmetic of one detector pass, apart from the model so that it can be checked on its own: the
// letterbox into 640 × 640, the decoding of the nine output heads, the suppression in input space and the
// mapping back to photo pixels; and the choice of windows.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "face/detection/face_detection.h"

namespace engine {

struct LetterboxGeometry {
  float scale = 0;  // min(640 / w, 640 / h)
  uint32_t new_width = 0;
  uint32_t new_height = 0;
  uint32_t pad_x = 0;
  uint32_t pad_y = 0;
  bool operator==(const LetterboxGeometry&) const = default;
};

LetterboxGeometry letterbox_geometry(uint32_t width, uint32_t height);

// The model input from an image already resized to new_width × new_height: samples interleaved with
// `channels` channels (3, or 4 with alpha last) on `value_scale` (1 for 0..1 floats, 255 for bytes read
// as floats); the resized image is composited over grey 0.5 by its alpha, then (v − 0.5) × 2, planar RGB.
std::vector<float> letterbox_tensor(std::span<const float> resized, uint32_t channels, float value_scale,
                                    const LetterboxGeometry& geometry);

// The same a row at a time, for a caller that fills its own kLetterboxTensorSize floats: row y of the
// resized image (new_width × channels samples) into its place, and the border the image leaves around it
// set to 0 (grey), so that no float is written twice.
inline constexpr size_t kLetterboxTensorSize = size_t{3} * kScrfdInputSide * kScrfdInputSide;
void letterbox_row(std::span<const float> row, uint32_t y, uint32_t channels, float value_scale,
                   const LetterboxGeometry& geometry, std::span<float> tensor);
void zero_letterbox_border(const LetterboxGeometry& geometry, std::span<float> tensor);

// A 2-D output head: rows × columns floats, row-major.
struct ScrfdHead {
  std::span<const float> values;
  int64_t rows = 0;
  int64_t columns = 0;
};

// Decodes the heads in model order (scores 8/16/32, boxes 8/16/32, key points 8/16/32). Fails with a text
// when a head is too small.
std::expected<std::vector<ScrfdCandidate>, std::string> decode_scrfd_heads(std::span<const ScrfdHead, 9> heads,
                                                                           float threshold);

// Greedy suppression in input space with inclusive pixel sizes (x2 − x1 + 1), IoU above 0.4 suppresses.
std::vector<ScrfdCandidate> suppress_scrfd_candidates(std::vector<ScrfdCandidate> candidates);

// Candidates to photo pixels of a width × height photo letterboxed by `geometry`, clamped to the photo.
std::vector<DetectedFace> scrfd_to_photo(std::span<const ScrfdCandidate> candidates, const LetterboxGeometry& geometry,
                                         uint32_t width, uint32_t height);

// Long side above 6000 and long / short (f32) above 16 / 9.
bool uses_detection_windows(uint32_t width, uint32_t height);

}  // namespace engine
