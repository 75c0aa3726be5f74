// The donor face of a replacement as it was placed onto the photo before any blending: rebuilt from the op
// for the layered exports, which show it beside the replaced face. Also the RGB-to-layer expansion both
// exports use for their full-canvas layers.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "image/rgb8_image.h"
#include "live_portrait/paste.h"
#include "ogp_psd_write/canvas.h"
#include "optimal_group_photo/compose/replace_layer.h"
#include "runtime/engine_error.h"

namespace engine {

struct RebuiltFaceLayer {
  std::vector<uint8_t> rgb;    // roi width × height × 3, black where the donor crop does not reach
  std::vector<float> coverage;  // 1 where taken from the donor crop, else 0
};

// `canvas` is the export base; faces are in working-base pixels, the target brought onto the canvas by
// (sx, sy). Direct replace keeps the target's own rotation, any other mode takes the donor's.
std::expected<RebuiltFaceLayer, EngineError> rebuild_face_layer(const Rgb8Image& canvas, const OgpReplaceOp& op,
                                                                PasteRoi roi, float sx, float sy);

// The same with the donor photo already decoded as RGB.
std::expected<RebuiltFaceLayer, EngineError> rebuild_face_layer(const Rgb8Image& canvas, const Rgb8Image& donor,
                                                                const OgpReplaceOp& op, PasteRoi roi, float sx,
                                                                float sy);

// The rebuilt face cut out with the exports' margin (wide for eyes-only ops).
std::expected<ogp_psd::LayerCrop, EngineError> source_face_crop(const Rgb8Image& canvas, DonorPhotos& donors,
                                                                const OgpReplaceOp& op, PasteRoi roi, float sx,
                                                                float sy, bool wide_margin);

// R, G, B and 255 per pixel.
std::vector<uint8_t> rgb_to_rgba(const Rgb8Image& image);

}  // namespace engine
