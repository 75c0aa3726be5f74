/*
 * Computes sizes, tile steps, angles and positions of a tool watermark from its arguments alone,
 * with no shared state. Text size and picture box scale with the photo's short side between fixed
 * limits, so a watermark looks alike across resolutions. The position functions take the size of
 * the turned raster and return its top-left corner.
 */
#include "watermark/wm_tool_geometry.h"

#include <algorithm>
#include <cmath>

#include "watermark/watermark_rounding.h"

namespace engine {
namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kSmallestAngle = 0.0001f;

// The argument order matters: std::max returns its first argument when a comparison fails, so NaN
// comes out as `low`.
float within(float value, float low, float high) { return std::min(high, std::max(low, value)); }

float side_share(uint32_t short_side, float share, float low, float high) {
  return within(share * static_cast<float>(short_side), low, high);
}

float percent_of(float value, int32_t percent, int32_t low, int32_t high) {
  return value * static_cast<float>(std::min(high, std::max(low, percent))) / 100.0f;
}

// Spacing along a row and between rows for a watermark of longer side m and gap g.
TileSteps steps_for(float longer_side, float gap, float least_row_step) {
  return {1.95f * (longer_side + gap), std::max(least_row_step, 0.92f * (longer_side + gap))};
}

float longer_side(uint32_t width, uint32_t height) { return static_cast<float>(std::max(width, height)); }

// Place 0 aligns the near edges and 1 the far ones: extent 200 on a canvas of 1000 at 0.5 starts
// at 400. An extent larger than the canvas gives a start of 0 or below.
int32_t free_start(uint32_t canvas_extent, float extent, float place) {
  return round_i32((static_cast<float>(canvas_extent) - extent) * within(place, 0.0f, 1.0f));
}

}  // namespace

float tool_text_px(int32_t font_size_logical, uint32_t short_side) {
  // A short side of 0 counts as 1, which keeps the size positive. A short side of 2000 at 50
  // thousandths gives 100 pixels.
  const float side = within(static_cast<float>(short_side), 1.0f, 1'000'000.0f);
  const float thousandths = static_cast<float>(std::min(300, std::max(10, font_size_logical)));
  // Not a clamp: the bounds cross below a short side of 10, and the short side is the one kept then.
  return std::min(side, std::max(10.0f, thousandths * side / 1000.0f));
}

float tool_picture_box(int32_t image_scale_percent, uint32_t short_side, bool tiled) {
  // A short side of 1000 gives 210 tiled and 320 single, at 50 percent 105 and 160. The percentage
  // applies after the limits, so the box can go beyond them.
  const float base =
      tiled ? side_share(short_side, 0.21f, 36.0f, 360.0f) : side_share(short_side, 0.32f, 56.0f, 560.0f);
  return percent_of(base, image_scale_percent, 10, 400);
}

TileSteps tool_text_tile_steps(uint32_t short_side, uint32_t width, uint32_t height) {
  const float gap = side_share(short_side, 0.21f, 36.0f, 360.0f) * 0.52f;
  return steps_for(longer_side(width, height), gap, 0.0f);
}

TileSteps tool_picture_tile_steps(float box, uint32_t width, uint32_t height) {
  const float gap = 0.55f * box;
  const float m = longer_side(width, height);
  // With m = 100 and box = 100 the gap is 55 and the least row step 146.75 beats 142.6.
  return steps_for(m, gap, m + 0.85f * gap);
}

std::optional<float> tool_user_angle(float angle_deg) {
  const float radians = angle_deg * kDegreesToRadians;
  // The negated comparison also turns NaN into no angle; negative angles are kept.
  if (!(std::fabs(radians) >= kSmallestAngle)) return std::nullopt;
  return radians;
}

RasterPosition tool_anchor_position(int32_t index, uint32_t canvas_width, uint32_t canvas_height, uint32_t width,
                                    uint32_t height, uint32_t turned_width, uint32_t turned_height) {
  // The cell is chosen for the unturned size and the turned raster centred on it, so turning does
  // not move the centre: start 20, width 100 and turned width 140 give 0.
  const RasterPosition cell = nine_grid_position(index, canvas_width, canvas_height, width, height, kToolAnchorMargin);
  const auto recentre = [](int32_t start, uint32_t extent, uint32_t turned_extent) {
    return round_i32(static_cast<float>(start) + static_cast<float>(extent) / 2.0f -
                     static_cast<float>(turned_extent) / 2.0f);
  };
  return {recentre(cell.x, width, turned_width), recentre(cell.y, height, turned_height)};
}

RasterPosition tool_free_text_position(uint32_t canvas_width, uint32_t canvas_height, uint32_t turned_width,
                                       uint32_t turned_height, float x, float y) {
  return {free_start(canvas_width, static_cast<float>(turned_width), x),
          free_start(canvas_height, static_cast<float>(turned_height), y)};
}

RasterPosition tool_free_picture_position(uint32_t canvas_width, uint32_t canvas_height, float box,
                                          uint32_t turned_width, uint32_t turned_height, float x, float y) {
  // Centres the turned raster in the box, so the angle does not shift it: box 200 and turned
  // extent 260 give -30.
  const auto centred = [box](uint32_t turned_extent) {
    return round_i32((box - static_cast<float>(turned_extent)) * 0.5f);
  };
  // Both terms may be saturated, so they are added as doubles, where the sum cannot overflow.
  const auto sum = [](int32_t a, int32_t b) {
    return saturate_cast<int32_t>(static_cast<double>(a) + static_cast<double>(b));
  };
  return {sum(free_start(canvas_width, box, x), centred(turned_width)),
          sum(free_start(canvas_height, box, y), centred(turned_height))};
}

}  // namespace engine
