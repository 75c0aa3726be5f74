// The values that pass between the text detector, the recogniser and their callers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct OcrPoint {
  uint32_t x = 0;
  uint32_t y = 0;
  bool operator==(const OcrPoint&) const = default;
};

// Where the detector runs: the padded image (source) and the size it is resized to (destination).
struct OcrScaleParam {
  uint32_t src_width = 0;
  uint32_t src_height = 0;
  uint32_t dst_width = 0;
  uint32_t dst_height = 0;
  float ratio_width = 0;   // destination ÷ source
  float ratio_height = 0;
  bool operator==(const OcrScaleParam&) const = default;
};

// A detected text box, corners clockwise from the top left, in pixels of the padded image.
struct OcrTextBox {
  std::array<OcrPoint, 4> points;
  float score = 0;
};

// The recogniser's reading of one crop; score 0..1.
struct OcrTextLine {
  std::string text;
  float score = 0;
};

// One box with its reading, in pixels of the image given to the run. No direction classifier runs, so the
// angle fields stay 0.
struct OcrTextBlock {
  std::vector<OcrPoint> box_points;
  float box_score = 0;
  int32_t angle_index = 0;
  float angle_score = 0;
  std::string text;
  float text_score = 0;
};

// 8-bit RGB, rows top to bottom; the same layout as Rgb8Image, as a plain value for the crops.
struct OcrImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;
};

}  // namespace engine
