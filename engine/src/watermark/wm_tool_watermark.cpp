/*
 * Draws one watermark straight into the photo's pixels. The entry stops at zero opacity, then
 * sends a text or a picture to its own routine, which makes a raster sized from the photo's short
 * side. Both routines hand that raster to one placing step, which turns it by the user's angle and
 * either tiles it or blends it once. The photo changes only in this last step, so an error while
 * the raster is made leaves it untouched.
 */
#include "watermark/wm_tool_watermark.h"

#include <algorithm>
#include <optional>

#include "watermark/rgba_blend.h"
#include "watermark/rgba_rotate.h"
#include "watermark/watermark_image.h"
#include "watermark/watermark_tiling.h"
#include "watermark/wm_tool_geometry.h"

namespace engine {
namespace {

uint32_t short_side(const Rgb8Image& photo) { return std::min(photo.width, photo.height); }

void draw_tiled(Rgb8Image& photo, const RgbaRaster& mark, TileSteps steps, std::optional<float> angle,
                float opacity) {
  // The fixed tile angle comes first and the user's angle is added to it, so a tiled mark without
  // a user angle still lies at the fixed one. The steps were taken from the unturned mark and do
  // not grow with the turned raster.
  RgbaRaster diagonal = rotate_rgba(mark, kTiledWatermarkAngle);
  if (angle) diagonal = rotate_rgba(diagonal, *angle);
  tile_watermark(photo, diagonal, opacity, steps.column, steps.row);
}

// `picture_box` is the box a picture was fitted into; none for text.
void place_mark(Rgb8Image& photo, const RgbaRaster& mark, const WmToolExportJson& settings,
                std::optional<float> picture_box) {
  const float opacity = opacity_from_percent(settings.mark.wm_opacity);
  const std::optional<float> angle = tool_user_angle(settings.angle_deg);
  if (settings.mark.wm_layout == kToolLayoutTiled) {
    const TileSteps steps = picture_box ? tool_picture_tile_steps(*picture_box, mark.width, mark.height)
                                        : tool_text_tile_steps(short_side(photo), mark.width, mark.height);
    draw_tiled(photo, mark, steps, angle, opacity);
    return;
  }
  // `shown` refers either to the turned copy or to the caller's raster, so `turned` has to live
  // until the blend is done.
  const std::optional<RgbaRaster> turned = angle ? std::optional(rotate_rgba(mark, *angle)) : std::nullopt;
  const RgbaRaster& shown = turned ? *turned : mark;
  RasterPosition at;
  if (settings.mark.wm_layout == kToolLayoutFree) {
    at = picture_box ? tool_free_picture_position(photo.width, photo.height, *picture_box, shown.width, shown.height,
                                                  settings.custom_norm_x, settings.custom_norm_y)
                     : tool_free_text_position(photo.width, photo.height, shown.width, shown.height,
                                               settings.custom_norm_x, settings.custom_norm_y);
  } else {
    // Any layout value other than tiled and free ends up here, unknown ones included.
    at = tool_anchor_position(settings.mark.wm_grid_index, photo.width, photo.height, mark.width, mark.height,
                              shown.width, shown.height);
  }
  blend_rgba_onto_rgb(photo, shown, at.x, at.y, opacity);
}

std::expected<void, EngineError> draw_text(Rgb8Image& photo, const WmToolExportJson& settings, FontFinder find_font) {
  const float px = tool_text_px(settings.font_size_logical, short_side(photo));
  const auto raster = render_watermark_text(settings.mark.wm_text, px, settings.mark.wm_text_color, find_font);
  if (!raster) return std::unexpected(EngineError{"font parse: " + raster.error(), {}});
  // The raster has two levels: the outer one carries an error, the inner one is empty when there
  // is nothing to draw, which counts as success.
  if (*raster) place_mark(photo, **raster, settings, std::nullopt);
  return {};
}

std::expected<void, EngineError> draw_picture(Rgb8Image& photo, const WmToolExportJson& settings) {
  if (!settings.mark.wm_image_path || !picture_file_present(*settings.mark.wm_image_path)) return {};
  const bool tiled = settings.mark.wm_layout == kToolLayoutTiled;
  // The layout is needed this early because a tiled picture gets a smaller box: at 100 percent and
  // a short side of 1000 it is 210 pixels instead of 320. The same box later sets the tile steps
  // or the free position.
  const float box = tool_picture_box(settings.image_scale_percent, short_side(photo), tiled);
  const auto picture = load_watermark_image(*settings.mark.wm_image_path, box);
  if (!picture) return std::unexpected(picture.error());
  place_mark(photo, *picture, settings, box);
  return {};
}

}  // namespace

std::expected<void, EngineError> draw_tool_watermark(Rgb8Image& photo, const WmToolExportJson& settings,
                                                     FontFinder find_font) {
  // Checked before anything is rendered or loaded, so an invisible watermark cannot fail on a bad
  // font or picture.
  if (opacity_from_percent(settings.mark.wm_opacity) <= 0.0f) return {};
  if (settings.mark.wm_type == kToolTextType) return draw_text(photo, settings, find_font);
  // Every type other than text is drawn as a picture.
  return draw_picture(photo, settings);
}

}  // namespace engine
