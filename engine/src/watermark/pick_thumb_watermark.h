// The watermark of a client-selection thumbnail: a text or picture in one anchor cell or tiled at 45
// degrees, sized by the thumbnail's short side.
#pragma once

#include "image/rgb8_image.h"
#include "watermark/pick_thumb_wm_json.h"
#include "watermark/watermark_inputs.h"

namespace engine {

// Draws the watermark of the settings onto the thumbnail. Nothing here fails the thumbnail: a watermark
// that cannot be made is left out (a missing picture of the anchor layout and a missing font are
// logged).
void draw_pick_thumb_watermark(Rgb8Image& thumbnail, const PickThumbWmJson& settings, FontFinder find_font);

}  // namespace engine
