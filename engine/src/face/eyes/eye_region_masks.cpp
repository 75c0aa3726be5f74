#include "face/eyes/eye_region_masks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/saturating_cast.h"

namespace engine {
namespace {

constexpr float kCollapsedCorners = 1e-6f;
constexpr float kMinIrisMargin = 2.0f;
constexpr uint32_t kWhiteRadius = 3;
constexpr uint32_t kIrisRadius = 2;
constexpr uint32_t kEyeRadius = 3;

// Inclusive ranges that may be empty (last < first) or reach outside the photo before clipping.
struct SpanI64 {
  int64_t first = 0;
  int64_t last = -1;
};

// Beyond the eye's and the iris's rectangles: a smoothed value reads up to two radii out, and a filled
// column may round one past the rectangle's truncated edge.
constexpr uint32_t kFrameMargin = 2 * std::max({kWhiteRadius, kIrisRadius, kEyeRadius}) + 2;

float distance(FacePoint a, FacePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

bridge::Array2F32 zero_mask(uint32_t width, uint32_t height) {
  return {height, width, std::vector<float>(size_t{width} * height, 0.0f)};
}

// A part of the photo (width × height) holding a mask: its first row and column and its size.
struct Frame {
  uint32_t first_row = 0;
  uint32_t first_column = 0;
  uint32_t rows = 0;
  uint32_t columns = 0;
  uint32_t photo_width = 0;
  uint32_t photo_height = 0;

  bool holds(int64_t row, int64_t column) const {
    return row >= first_row && row < int64_t{first_row} + rows && column >= first_column &&
           column < int64_t{first_column} + columns;
  }
  size_t index(int64_t row, int64_t column) const {
    return static_cast<size_t>(row - first_row) * columns + static_cast<size_t>(column - first_column);
  }
  bridge::Array2F32 zero() const { return zero_mask(columns, rows); }
};

Frame whole_photo(uint32_t width, uint32_t height) { return {0, 0, height, width, width, height}; }

Frame frame_around(const MaskRect& rect, uint32_t margin, uint32_t width, uint32_t height) {
  const uint32_t first_row = rect.first_row > margin ? rect.first_row - margin : 0;
  const uint32_t first_column = rect.first_column > margin ? rect.first_column - margin : 0;
  const uint32_t last_row = std::min<uint32_t>(height - 1, rect.last_row + margin);
  const uint32_t last_column = std::min<uint32_t>(width - 1, rect.last_column + margin);
  return {first_row, first_column, last_row - first_row + 1, last_column - first_column + 1, width, height};
}

// A coordinate clamped to 0..extent−1 and truncated; not-a-number counts as 0.
uint32_t clamped_index(float value, uint32_t extent) {
  const float last = static_cast<float>(extent - 1);
  if (!(value > 0.0f)) return 0;
  return value >= last ? extent - 1 : static_cast<uint32_t>(value);
}

uint32_t clamp_to_extent(int64_t value, uint32_t extent) {
  return static_cast<uint32_t>(std::min<int64_t>(std::max<int64_t>(value, 0), int64_t{extent} - 1));
}

MaskRect clamp_rect(SpanI64 rows, SpanI64 columns, uint32_t width, uint32_t height) {
  return {clamp_to_extent(rows.first, height), clamp_to_extent(rows.last, height),
          clamp_to_extent(columns.first, width), clamp_to_extent(columns.last, width)};
}

MaskRect bounding_rect(std::span<const FacePoint> polygon, uint32_t width, uint32_t height) {
  float min_x = std::numeric_limits<float>::infinity();
  float min_y = min_x;
  float max_x = -min_x;
  float max_y = -min_x;
  for (const FacePoint& p : polygon) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  return {clamped_index(min_y, height), clamped_index(max_y, height), clamped_index(min_x, width),
          clamped_index(max_x, width)};
}

// 1 inside the polygon, row by row from its top to its bottom, within the frame.
bridge::Array2F32 polygon_mask(std::span<const FacePoint> polygon, const Frame& frame) {
  const uint32_t height = frame.photo_height;
  bridge::Array2F32 mask = frame.zero();
  float min_y = std::numeric_limits<float>::infinity();
  float max_y = -min_y;
  for (const FacePoint& p : polygon) {
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  const float last_row = static_cast<float>(height - 1);
  const int64_t first = saturate_i64(std::max(min_y, 0.0f));
  const int64_t last = std::min<int64_t>(height - 1, saturate_i64(std::min(max_y, last_row)));
  const int64_t frame_end = int64_t{frame.first_row} + frame.rows;
  for (int64_t r = std::max<int64_t>(first, frame.first_row); r <= last && r < frame_end; ++r) {
    const auto crossings = polygon_row_crossings(polygon, static_cast<float>(r));
    const size_t row = static_cast<size_t>(r - frame.first_row);
    fill_crossing_pairs_in_part(std::span(mask.values).subspan(row * frame.columns, frame.columns),
                                frame.first_column, frame.photo_width, crossings);
  }
  return mask;
}

SpanI64 disk_span(float centre, float radius, uint32_t extent) {
  return {saturate_i64(std::max(centre - radius, 0.0f)),
          saturate_i64(std::min(centre + radius, static_cast<float>(extent - 1)))};
}

}  // namespace

float eye_aspect_ratio(std::span<const FacePoint> points, const std::array<size_t, 6>& indices) {
  const auto p = [&](size_t i) { return points[indices[i]]; };
  const float corners = distance(p(0), p(1));
  if (corners < kCollapsedCorners) return 0.0f;
  return (distance(p(2), p(4)) + distance(p(3), p(5))) / (2.0f * corners);
}

float eye_openness(float ear) {
  if (ear < kOpenEyeMinRatio) return 0.0f;
  if (ear < kFullyOpenEyeRatio) {
    return std::min(std::max((ear - kOpenEyeMinRatio) / (kFullyOpenEyeRatio - kOpenEyeMinRatio), 0.0f), 1.0f);
  }
  return 1.0f;
}

std::vector<float> polygon_row_crossings(std::span<const FacePoint> polygon, float row) {
  std::vector<float> crossings;
  for (size_t j = 0; j < polygon.size(); ++j) {
    const FacePoint a = polygon[j == 0 ? polygon.size() - 1 : j - 1];
    const FacePoint b = polygon[j];
    if ((row >= a.y && row < b.y) || (row < a.y && row >= b.y)) {
      crossings.push_back(a.x + (b.x - a.x) * (row - a.y) / (b.y - a.y));
    }
  }
  std::sort(crossings.begin(), crossings.end());
  return crossings;
}

void fill_crossing_pairs(std::span<float> row, std::span<const float> crossings) {
  fill_crossing_pairs_in_part(row, 0, static_cast<uint32_t>(row.size()), crossings);
}

void fill_crossing_pairs_in_part(std::span<float> part, uint32_t first_column, uint32_t photo_width,
                                 std::span<const float> crossings) {
  if (part.empty() || photo_width == 0) return;
  const int64_t last_column = int64_t{photo_width} - 1;
  const int64_t part_end = int64_t{first_column} + static_cast<int64_t>(part.size());
  for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
    const int64_t start = std::min(last_column, saturate_i64(std::max(crossings[i], 0.0f)));
    const int64_t end = saturate_i64(std::min(crossings[i + 1], static_cast<float>(last_column)));
    for (int64_t c = std::max<int64_t>(start, first_column); c <= end && c < part_end; ++c)
      part[static_cast<size_t>(c - first_column)] = 1.0f;
  }
}

IrisDisk iris_disk(std::span<const FacePoint, 4> boundary) {
  FacePoint centre;
  for (const FacePoint& p : boundary) {
    centre.x += p.x;
    centre.y += p.y;
  }
  centre = {centre.x / 4.0f, centre.y / 4.0f};
  std::array<float, 4> d{};
  float mean = 0.0f;
  for (size_t i = 0; i < d.size(); ++i) {
    d[i] = distance(boundary[i], centre);
    mean += d[i];
  }
  mean /= 4.0f;
  float variance = 0.0f;
  for (float di : d) variance += (di - mean) * (di - mean);
  const float sigma = std::sqrt(variance / 4.0f);
  return {centre, *std::max_element(d.begin(), d.end()) + std::max(2.0f * sigma, kMinIrisMargin)};
}

namespace {

// The box mean of `mask` (held in `frame`) over windows clipped to the photo, for the pixels of `rect`
// grown by `radius`; the result is held in the same frame. The frame must hold every window read.
bridge::Array2F32 framed_box_mean(const bridge::Array2F32& mask, const Frame& frame, uint32_t radius,
                                  const MaskRect& rect) {
  bridge::Array2F32 out = frame.zero();
  if (frame.rows == 0 || frame.columns == 0) return out;
  const int64_t r = radius;
  const int64_t max_row = int64_t{frame.photo_height} - 1;
  const int64_t max_column = int64_t{frame.photo_width} - 1;
  const int64_t row_end = std::min(max_row, int64_t{rect.last_row} + r);
  const int64_t column_end = std::min(max_column, int64_t{rect.last_column} + r);
  for (int64_t y = std::max<int64_t>(0, int64_t{rect.first_row} - r); y <= row_end; ++y) {
    const int64_t y0 = std::max<int64_t>(0, y - r);
    const int64_t y1 = std::min(max_row, y + r);
    for (int64_t x = std::max<int64_t>(0, int64_t{rect.first_column} - r); x <= column_end; ++x) {
      if (!frame.holds(y, x)) continue;
      const int64_t x0 = std::max<int64_t>(0, x - r);
      const int64_t x1 = std::min(max_column, x + r);
      float sum = 0.0f;
      for (int64_t wy = y0; wy <= y1; ++wy) {
        for (int64_t wx = x0; wx <= x1; ++wx) sum += frame.holds(wy, wx) ? mask.values[frame.index(wy, wx)] : 0.0f;
      }
      const int64_t count = (y1 - y0 + 1) * (x1 - x0 + 1);
      out.values[frame.index(y, x)] = count > 0 ? sum / static_cast<float>(count) : 0.0f;
    }
  }
  return out;
}

}  // namespace

bridge::Array2F32 box_mean_in_region(const bridge::Array2F32& mask, uint32_t radius, const MaskRect& rect) {
  return framed_box_mean(mask, whole_photo(mask.cols, mask.rows), radius, rect);
}

bridge::Array2F32 photo_sized_eye_mask(const EyeRegionMasks& masks, const bridge::Array2F32& mask, uint32_t width,
                                       uint32_t height) {
  bridge::Array2F32 out = zero_mask(width, height);
  for (uint32_t r = 0; r < mask.rows && masks.first_row + r < height; ++r) {
    for (uint32_t c = 0; c < mask.cols && masks.first_column + c < width; ++c)
      out.values[size_t{masks.first_row + r} * width + masks.first_column + c] = mask.values[size_t{r} * mask.cols + c];
  }
  return out;
}

EyeRegionMasks build_eye_region_masks(uint32_t width, uint32_t height, std::span<const FacePoint> points,
                                      const std::array<size_t, 16>& contour, float ear, float openness,
                                      const std::array<size_t, 4>& iris, bool valid) {
  EyeRegionMasks masks{{}, {}, {}, ear, openness, false};
  if (!valid || width == 0 || height == 0) return masks;

  std::array<FacePoint, 16> polygon{};
  for (size_t i = 0; i < contour.size(); ++i) polygon[i] = points[contour[i]];
  std::array<FacePoint, 4> boundary{};
  for (size_t i = 0; i < iris.size(); ++i) boundary[i] = points[iris[i]];

  const MaskRect eye_rect = bounding_rect(polygon, width, height);
  const IrisDisk disk = iris_disk(boundary);
  const SpanI64 disk_rows = disk_span(disk.centre.y, disk.radius, height);
  const SpanI64 disk_columns = disk_span(disk.centre.x, disk.radius, width);
  const MaskRect iris_rect = clamp_rect(disk_rows, disk_columns, width, height);
  const MaskRect union_rect{std::min(eye_rect.first_row, iris_rect.first_row),
                            std::max(eye_rect.last_row, iris_rect.last_row),
                            std::min(eye_rect.first_column, iris_rect.first_column),
                            std::max(eye_rect.last_column, iris_rect.last_column)};
  const Frame frame = frame_around(union_rect, kFrameMargin, width, height);

  const bridge::Array2F32 eye = polygon_mask(polygon, frame);
  bridge::Array2F32 iris_fill = frame.zero();
  const float radius_sq = disk.radius * disk.radius;
  for (int64_t row = std::max<int64_t>(disk_rows.first, 0); row <= std::min<int64_t>(disk_rows.last, height - 1); ++row) {
    for (int64_t column = std::max<int64_t>(disk_columns.first, 0);
         column <= std::min<int64_t>(disk_columns.last, width - 1); ++column) {
      const float dx = static_cast<float>(column) - disk.centre.x;
      const float dy = static_cast<float>(row) - disk.centre.y;
      if (radius_sq >= dx * dx + dy * dy && frame.holds(row, column)) iris_fill.values[frame.index(row, column)] = 1.0f;
    }
  }

  bridge::Array2F32 white = frame.zero();
  for (uint32_t row = union_rect.first_row; row <= union_rect.last_row; ++row) {
    for (uint32_t column = union_rect.first_column; column <= union_rect.last_column; ++column) {
      const size_t i = frame.index(row, column);
      white.values[i] = std::max(eye.values[i] - iris_fill.values[i], 0.0f);
    }
  }

  masks.white_mask = framed_box_mean(white, frame, kWhiteRadius, union_rect);
  masks.iris_mask = framed_box_mean(iris_fill, frame, kIrisRadius, iris_rect);
  masks.eye_mask = framed_box_mean(eye, frame, kEyeRadius, eye_rect);
  masks.first_row = frame.first_row;
  masks.first_column = frame.first_column;
  masks.valid = true;
  return masks;
}

}  // namespace engine
