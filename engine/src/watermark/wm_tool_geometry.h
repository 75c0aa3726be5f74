// Sizes, steps and places of the batch watermark tool's watermark, drawn at the photo's full resolution.
#pragma once

#include <cstdint>
#include <optional>

#include "watermark/nine_grid.h"

namespace engine {

// Text size in pixels per em: fontSizeLogical (clamped to 10..300) thousandths of the short side, at
// least 10 and at most the short side. On a photo whose short side is under 10 pixels the short side
// wins, so such a photo still gets its text.
float tool_text_px(int32_t font_size_logical, uint32_t short_side);

// The square box a picture is fitted into: a share of the short side (0.32 within 56..560 in one place,
// 0.21 within 36..360 when tiled) times imageScalePercent (clamped to 10..400) percent.
float tool_picture_box(int32_t image_scale_percent, uint32_t short_side, bool tiled);

struct TileSteps {
  float column = 0.0f;
  float row = 0.0f;
};

// Lattice steps for a w × h watermark before it is turned: text spacing follows the short side, picture
// spacing its box.
TileSteps tool_text_tile_steps(uint32_t short_side, uint32_t width, uint32_t height);
TileSteps tool_picture_tile_steps(float box, uint32_t width, uint32_t height);

// The user's angle in radians; none when it is below 0.0001 radians either way, which leaves the
// watermark unturned.
std::optional<float> tool_user_angle(float angle_deg);

// Anchor cell of the unturned w × h watermark (tool margin); the turned w′ × h′ one keeps its centre.
RasterPosition tool_anchor_position(int32_t index, uint32_t canvas_width, uint32_t canvas_height, uint32_t width,
                                    uint32_t height, uint32_t turned_width, uint32_t turned_height);

// Free position, x and y clamped to 0..1 (0 left or top edge, 1 right or bottom edge). Text places the
// turned raster itself; a picture places the square of its box and sits centred in it.
RasterPosition tool_free_text_position(uint32_t canvas_width, uint32_t canvas_height, uint32_t turned_width,
                                       uint32_t turned_height, float x, float y);
RasterPosition tool_free_picture_position(uint32_t canvas_width, uint32_t canvas_height, float box,
                                          uint32_t turned_width, uint32_t turned_height, float x, float y);

}  // namespace engine
