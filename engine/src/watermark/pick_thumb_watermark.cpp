/*
 * Draws one watermark onto a thumbnail in place. The settings choose a picture or a text, which is
 * made to fit a unit derived from the short side, then either blended once into an anchor cell or
 * turned and tiled. Both sources return an empty optional when no mark can be made, and the
 * thumbnail is then left untouched.
 */
#include "watermark/pick_thumb_watermark.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "runtime/logging.h"
#include "watermark/nine_grid.h"
#include "watermark/pick_thumb_geometry.h"
#include "watermark/pick_watermark_log.h"
#include "watermark/rgba_blend.h"
#include "watermark/rgba_fit.h"
#include "watermark/rgba_rotate.h"
#include "watermark/watermark_image.h"
#include "watermark/watermark_tiling.h"

namespace engine {
namespace {

// The unit is handed to the loader as the size to load for. A picture that is present but fails to
// load gives no mark, and nothing is logged here.
std::optional<RgbaRaster> picture_mark(const PickThumbWmJson& settings, float unit, bool warn_when_missing) {
  if (!settings.mark.wm_image_path) return std::nullopt;
  const std::string& path = *settings.mark.wm_image_path;
  if (!picture_file_present(path)) {
    if (warn_when_missing) log_warn(kPickWatermarkLogModule, "[pick_watermark] 水印图不存在: {}", path);
    return std::nullopt;
  }
  auto raster = load_watermark_image(path, unit);
  if (!raster) return std::nullopt;
  return std::move(*raster);
}

std::optional<RgbaRaster> text_mark(const PickThumbWmJson& settings, float unit, float px, FontFinder find_font) {
  auto raster = render_watermark_text(settings.mark.wm_text, px, settings.mark.wm_text_color, find_font);
  // The outer test catches a failed rendering, the inner one a rendering that produced no raster;
  // both leave the watermark out.
  if (!raster || !*raster) return std::nullopt;
  // The longer side becomes the unit, whatever size the glyphs came out at.
  if (auto fitted = fit_rgba_nearest(**raster, unit)) return fitted;
  return std::move(**raster);
}

}  // namespace

void draw_pick_thumb_watermark(Rgb8Image& thumbnail, const PickThumbWmJson& settings, FontFinder find_font) {
  if (!settings.enabled) return;
  const float opacity = opacity_from_percent(settings.mark.wm_opacity);
  // Leaves before any picture is loaded or any font is searched for, as nothing would be visible.
  if (opacity <= 0.0f) return;
  const ThumbWatermarkUnits units = thumb_watermark_units(settings, std::min(thumbnail.width, thumbnail.height));
  const bool picture = settings.mark.wm_type == kThumbPictureType;

  if (settings.mark.wm_layout == kThumbAnchorLayout) {
    const auto mark = picture ? picture_mark(settings, units.grid, true)
                              : text_mark(settings, units.grid, thumb_anchor_text_px(units.grid), find_font);
    if (!mark) return;
    // Placement uses the mark's real size, not the unit: a wide text is shorter than its square
    // box and would otherwise sit off the chosen edge.
    const RasterPosition at = nine_grid_position(settings.mark.wm_grid_index, thumbnail.width, thumbnail.height,
                                                 mark->width, mark->height, kThumbnailAnchorMargin);
    blend_rgba_onto_rgb(thumbnail, *mark, at.x, at.y, opacity);
    return;
  }
  const auto mark = picture ? picture_mark(settings, units.tile, false)
                            : text_mark(settings, units.tile, thumb_tiled_text_px(units.tile), find_font);
  if (!mark) return;
  // The turn comes after the fitting, so the unit measures the upright mark and not the turned
  // raster's bounding box.
  tile_watermark_auto(thumbnail, rotate_rgba(*mark, kTiledWatermarkAngle), opacity);
}

}  // namespace engine
