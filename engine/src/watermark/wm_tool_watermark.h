// The batch watermark tool's watermark on one photo at full resolution: a text or picture in an anchor
// cell, at a free position or tiled, turned by the user's angle.
#pragma once

#include <expected>

#include "image/rgb8_image.h"
#include "runtime/engine_error.h"
#include "watermark/watermark_inputs.h"
#include "watermark/wm_tool_export_json.h"

namespace engine {

// Draws the watermark of the settings onto the photo. Left out without an error: an empty text, no
// installed font (logged), a text without visible glyphs, no picture path, a picture file that is not
// there. Errors: "font parse: " with the rasteriser's text, and those of load_watermark_image.
std::expected<void, EngineError> draw_tool_watermark(Rgb8Image& photo, const WmToolExportJson& settings,
                                                     FontFinder find_font);

}  // namespace engine
