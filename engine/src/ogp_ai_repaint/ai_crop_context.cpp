/*
 * Rounds crop and selection rectangles to whole pixels, one axis at a time, so that width and
 * height follow the same rules. snap_pixel_span widens a span outwards to pixel edges, while
 * rescale_crop_context runs rescale_axis once per axis and writes the results over a copy of the
 * context. Both read values that are not finite as 0 before any arithmetic.
 */
#include "ogp_ai_repaint/ai_crop_context.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr double kMaxU32 = std::numeric_limits<uint32_t>::max();

// Saturating like a float-to-int32 conversion that never wraps: NaN becomes 0.
int64_t saturate_i32(double value) {
  // std::clamp lets NaN through, and converting NaN to an integer is undefined, so it is caught
  // first.
  if (std::isnan(value)) return 0;
  return static_cast<int64_t>(std::clamp(value, double{std::numeric_limits<int32_t>::min()},
                                         double{std::numeric_limits<int32_t>::max()}));
}

// One axis of both rectangles in pixels of the new image; starts are whole and at least 0, sizes
// at least 1.
struct RescaledAxis {
  double crop_start, crop_size, selection_start, selection_size;
};

RescaledAxis rescale_axis(double crop_start, double crop_size, double selection_start, double selection_size,
                          uint32_t side, float source_side) {
  // A source side that is 0, negative or NaN fails the comparison and leaves the scale at 1.
  const double r = source_side > 0 ? side / static_cast<double>(source_side) : 1.0;
  const double limit = std::max(side, 1u);
  const auto size_of = [&](double v) { return std::clamp(std::round(finite_or_zero(v) * r), 1.0, limit); };
  // Pulls a start back until start + size fits the side: start 95 with size 10 on a side of 100
  // becomes 90.
  const auto start_within = [&](int64_t v, double size) {
    return static_cast<double>(std::min<int64_t>(std::max<int64_t>(v, 0), std::max(0.0, side - size)));
  };
  const double crop_w = size_of(crop_size);
  const double crop_x = start_within(saturate_i32(std::round(finite_or_zero(crop_start) * r)), crop_w);
  const double sel_w = size_of(selection_size);
  // The distance from crop to selection is scaled and rounded by itself, then added to the final
  // crop start, so the selection moves along when the crop is clamped. At r = 0.5, crop 101 and
  // selection 204 give round(50.5) = 51 plus round(51.5) = 52, so 103, where scaling 204 directly
  // would give 102.
  const int64_t sel_from_crop =
      saturate_i32(std::round((finite_or_zero(selection_start) - finite_or_zero(crop_start)) * r));
  const double sel_x = start_within(sel_from_crop + static_cast<int64_t>(crop_x), sel_w);
  return {crop_x, std::max(std::min(side - crop_x, crop_w), 1.0), sel_x,
          std::max(std::min(side - sel_x, sel_w), 1.0)};
}

}  // namespace

double finite_or_zero(double value) { return std::isfinite(value) ? value : 0.0; }

PixelSpan snap_pixel_span(double left, double extent, uint32_t limit) {
  // Left 10.4 with extent 5.2 at limit 100 gives start 10, end 16 and size 6. A negative left
  // loses the part before 0: −5 with extent 20 gives start 0 and size 15.
  left = finite_or_zero(left);
  extent = finite_or_zero(extent);
  const double start = std::min(std::floor(std::max(left, 0.0)), kMaxU32);
  double end = std::min(std::ceil(left + extent), static_cast<double>(limit));
  if (start >= end) end = std::min(start + 1, static_cast<double>(limit));
  // A start at or past the limit is not pulled back: left 120 at limit 100 gives start 120 and
  // size 1.
  const double left_over = std::max(limit - start, 0.0);
  const double size = std::max(std::min(left_over, std::max(end - start, 1.0)), 1.0);
  return {static_cast<uint32_t>(start), static_cast<uint32_t>(size)};
}

bridge::OgpAiInpaintCropContext rescale_crop_context(const bridge::OgpAiInpaintCropContext& context, uint32_t width,
                                                     uint32_t height, float source_width, float source_height) {
  bridge::OgpAiInpaintCropContext out = context;
  const RescaledAxis x = rescale_axis(context.crop_left, context.crop_width, context.selection_left,
                                      context.selection_width, width, source_width);
  const RescaledAxis y = rescale_axis(context.crop_top, context.crop_height, context.selection_top,
                                      context.selection_height, height, source_height);
  out.crop_left = x.crop_start;
  out.crop_width = x.crop_size;
  out.selection_left = x.selection_start;
  out.selection_width = x.selection_size;
  out.crop_top = y.crop_start;
  out.crop_height = y.crop_size;
  out.selection_top = y.selection_start;
  out.selection_height = y.selection_size;
  return out;
}

}  // namespace engine
