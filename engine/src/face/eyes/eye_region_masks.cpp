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

float distance(FacePoint a, FacePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

bridge::Array2F32 zero_mask(uint32_t width, uint32_t height) {
  return {height, width, std::vector<float>(size_t{width} * height, 0.0f)};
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

float& at(bridge::Array2F32& mask, uint32_t row, uint32_t column) {
  return mask.values[size_t{row} * mask.cols + column];
}

// 1 inside the polygon, row by row from its top to its bottom.
bridge::Array2F32 polygon_mask(std::span<const FacePoint> polygon, uint32_t width, uint32_t height) {
  bridge::Array2F32 mask = zero_mask(width, height);
  float min_y = std::numeric_limits<float>::infinity();
  float max_y = -min_y;
  for (const FacePoint& p : polygon) {
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  const float last_row = static_cast<float>(height - 1);
  const int64_t first = saturate_i64(std::max(min_y, 0.0f));
  const int64_t last = std::min<int64_t>(height - 1, saturate_i64(std::min(max_y, last_row)));
  for (int64_t r = first; r <= last; ++r) {
    const auto crossings = polygon_row_crossings(polygon, static_cast<float>(r));
    fill_crossing_pairs(std::span(mask.values).subspan(static_cast<size_t>(r) * width, width), crossings);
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
  if (row.empty()) return;
  const int64_t last_column = static_cast<int64_t>(row.size()) - 1;
  for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
    const int64_t start = std::min(last_column, saturate_i64(std::max(crossings[i], 0.0f)));
    const int64_t end = saturate_i64(std::min(crossings[i + 1], static_cast<float>(last_column)));
    for (int64_t c = start; c <= end; ++c) row[static_cast<size_t>(c)] = 1.0f;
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

bridge::Array2F32 box_mean_in_region(const bridge::Array2F32& mask, uint32_t radius, const MaskRect& rect) {
  bridge::Array2F32 out = zero_mask(mask.cols, mask.rows);
  if (mask.rows == 0 || mask.cols == 0) return out;
  const int64_t r = radius;
  const int64_t max_row = int64_t{mask.rows} - 1;
  const int64_t max_column = int64_t{mask.cols} - 1;
  const int64_t row_end = std::min(max_row, int64_t{rect.last_row} + r);
  const int64_t column_end = std::min(max_column, int64_t{rect.last_column} + r);
  for (int64_t y = std::max<int64_t>(0, int64_t{rect.first_row} - r); y <= row_end; ++y) {
    const int64_t y0 = std::max<int64_t>(0, y - r);
    const int64_t y1 = std::min(max_row, y + r);
    for (int64_t x = std::max<int64_t>(0, int64_t{rect.first_column} - r); x <= column_end; ++x) {
      const int64_t x0 = std::max<int64_t>(0, x - r);
      const int64_t x1 = std::min(max_column, x + r);
      float sum = 0.0f;
      for (int64_t wy = y0; wy <= y1; ++wy) {
        const float* source = mask.values.data() + static_cast<size_t>(wy) * mask.cols;
        for (int64_t wx = x0; wx <= x1; ++wx) sum += source[wx];
      }
      const int64_t count = (y1 - y0 + 1) * (x1 - x0 + 1);
      out.values[static_cast<size_t>(y) * mask.cols + static_cast<size_t>(x)] =
          count > 0 ? sum / static_cast<float>(count) : 0.0f;
    }
  }
  return out;
}

EyeRegionMasks build_eye_region_masks(uint32_t width, uint32_t height, std::span<const FacePoint> points,
                                      const std::array<size_t, 16>& contour, float ear, float openness,
                                      const std::array<size_t, 4>& iris, bool valid) {
  EyeRegionMasks masks{zero_mask(width, height), zero_mask(width, height), zero_mask(width, height), ear, openness,
                       false};
  if (!valid || width == 0 || height == 0) return masks;

  std::array<FacePoint, 16> polygon{};
  for (size_t i = 0; i < contour.size(); ++i) polygon[i] = points[contour[i]];
  std::array<FacePoint, 4> boundary{};
  for (size_t i = 0; i < iris.size(); ++i) boundary[i] = points[iris[i]];

  const MaskRect eye_rect = bounding_rect(polygon, width, height);
  const bridge::Array2F32 eye = polygon_mask(polygon, width, height);

  const IrisDisk disk = iris_disk(boundary);
  const SpanI64 disk_rows = disk_span(disk.centre.y, disk.radius, height);
  const SpanI64 disk_columns = disk_span(disk.centre.x, disk.radius, width);
  bridge::Array2F32 iris_fill = zero_mask(width, height);
  const float radius_sq = disk.radius * disk.radius;
  for (int64_t row = std::max<int64_t>(disk_rows.first, 0); row <= std::min<int64_t>(disk_rows.last, height - 1); ++row) {
    for (int64_t column = std::max<int64_t>(disk_columns.first, 0);
         column <= std::min<int64_t>(disk_columns.last, width - 1); ++column) {
      const float dx = static_cast<float>(column) - disk.centre.x;
      const float dy = static_cast<float>(row) - disk.centre.y;
      if (radius_sq >= dx * dx + dy * dy) {
        at(iris_fill, static_cast<uint32_t>(row), static_cast<uint32_t>(column)) = 1.0f;
      }
    }
  }
  const MaskRect iris_rect = clamp_rect(disk_rows, disk_columns, width, height);

  const MaskRect union_rect{std::min(eye_rect.first_row, iris_rect.first_row),
                            std::max(eye_rect.last_row, iris_rect.last_row),
                            std::min(eye_rect.first_column, iris_rect.first_column),
                            std::max(eye_rect.last_column, iris_rect.last_column)};
  bridge::Array2F32 white = zero_mask(width, height);
  for (uint32_t row = union_rect.first_row; row <= union_rect.last_row; ++row) {
    for (uint32_t column = union_rect.first_column; column <= union_rect.last_column; ++column) {
      const size_t i = size_t{row} * width + column;
      white.values[i] = std::max(eye.values[i] - iris_fill.values[i], 0.0f);
    }
  }

  masks.white_mask = box_mean_in_region(white, kWhiteRadius, union_rect);
  masks.iris_mask = box_mean_in_region(iris_fill, kIrisRadius, iris_rect);
  masks.eye_mask = box_mean_in_region(eye, kEyeRadius, eye_rect);
  masks.valid = true;
  return masks;
}

}  // namespace engine
