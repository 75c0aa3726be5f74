// Helpers of the thumbnail and tool watermark tests: where a canvas changed, runs of changed pixels,
// picture files and font finders.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/rgb8_image.h"
#include "support/image_fixtures.h"
#include "watermark/raster_test_support.h"

namespace engine::testing {

// Columns [left, right) and rows [top, bottom).
struct PixelBox {
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t right = 0;
  uint32_t bottom = 0;

  bool operator==(const PixelBox&) const = default;
};

inline constexpr Rgb kCanvasGrey{128, 128, 128};
inline constexpr Rgba kOpaqueRed{255, 0, 0, 255};

// The untouched 400 × 300 grey canvas that the drawing tests start from.
inline const Rgb8Image& grey_canvas() {
  static const Rgb8Image canvas = solid_canvas(400, 300, kCanvasGrey);
  return canvas;
}

inline bool pixel_changed(const Rgb8Image& before, const Rgb8Image& after, uint32_t column, uint32_t row) {
  return pixel_at(before, column, row) != pixel_at(after, column, row);
}

// The box around every changed pixel; none when nothing changed.
inline std::optional<PixelBox> changed_box(const Rgb8Image& before, const Rgb8Image& after) {
  std::optional<PixelBox> box;
  for (uint32_t row = 0; row < after.height; ++row) {
    for (uint32_t column = 0; column < after.width; ++column) {
      if (!pixel_changed(before, after, column, row)) continue;
      if (!box) box = PixelBox{column, row, column + 1, row + 1};
      box = PixelBox{std::min(box->left, column), std::min(box->top, row), std::max(box->right, column + 1),
                     std::max(box->bottom, row + 1)};
    }
  }
  return box;
}

inline size_t changed_count(const Rgb8Image& before, const Rgb8Image& after, const PixelBox& region) {
  size_t count = 0;
  for (uint32_t row = region.top; row < region.bottom; ++row) {
    for (uint32_t column = region.left; column < region.right; ++column) {
      count += pixel_changed(before, after, column, row) ? 1 : 0;
    }
  }
  return count;
}

// The fewest pixels changed from the grey canvas in any quarter of a 400 × 300 canvas: a tiled watermark
// reaches all four.
inline size_t fewest_changed_in_a_quarter(const Rgb8Image& after) {
  size_t fewest = SIZE_MAX;
  for (const PixelBox& quarter :
       {PixelBox{0, 0, 200, 150}, PixelBox{200, 0, 400, 150}, PixelBox{0, 150, 200, 300}, PixelBox{200, 150, 400, 300}}) {
    fewest = std::min(fewest, changed_count(grey_canvas(), after, quarter));
  }
  return fewest;
}

struct ChangedRuns {
  uint32_t longest_across = 0;  // along a row
  uint32_t longest_down = 0;    // along a column
};

inline ChangedRuns longest_changed_runs(const Rgb8Image& before, const Rgb8Image& after) {
  ChangedRuns runs;
  for (uint32_t row = 0; row < after.height; ++row) {
    for (uint32_t column = 0, run = 0; column < after.width; ++column) {
      run = pixel_changed(before, after, column, row) ? run + 1 : 0;
      runs.longest_across = std::max(runs.longest_across, run);
    }
  }
  for (uint32_t column = 0; column < after.width; ++column) {
    for (uint32_t row = 0, run = 0; row < after.height; ++row) {
      run = pixel_changed(before, after, column, row) ? run + 1 : 0;
      runs.longest_down = std::max(runs.longest_down, run);
    }
  }
  return runs;
}

// An opaque one-colour RGBA PNG written into the folder.
inline std::string write_picture(const TempFolder& folder, const std::string& name, uint32_t width, uint32_t height,
                                 Rgba colour) {
  std::vector<uint8_t> samples;
  for (uint32_t i = 0; i < width * height; ++i) samples.insert(samples.end(), colour.begin(), colour.end());
  return folder.write(name, png_file(width, height, 8, 6, png_rows(samples, size_t{width} * 4)));
}

inline std::optional<std::vector<uint8_t>> no_font() { return std::nullopt; }
inline std::optional<std::vector<uint8_t>> junk_font() { return std::vector<uint8_t>(256, 0x5A); }

}  // namespace engine::testing
