// Where the gray-layer smoothing of a face may act: on the skin the face parsing finds, clear of the
// features (brows, eyes, spectacles, mouth, lips, hair, hat), which a layer predicted for the skin would
// otherwise flatten along with it.
#pragma once

#include <cstdint>

#include "image/float_grid.h"
#include "portrait_retouching/shared/face_parsing_entry.h"

namespace engine {

// A weight 0..1 for every pixel of a width × height region whose top-left pixel is (x0, y0) in the image:
// the skin classes less the features, the features grown by about 2 % of the region's smaller side so
// their rims (lashes, lip lines, stray hairs) stay, and the edge softened within that reach.
FloatGrid abpn_feature_guard(uint32_t width, uint32_t height, int32_t x0, int32_t y0,
                             const FaceParsingEntry& parsing);

}  // namespace engine
