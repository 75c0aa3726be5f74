// The masks of one face paste-back: the coverage of the face square, its edge mask (which pixels are
// touched) and the soft blend weight, eroded and blurred by amounts that grow with the face and with a lower
// fidelity; and the optional face-shape mask from face parsing.
#pragma once

#include <cstdint>
#include <expected>

#include "face/parsing/face_parsing_helper.h"
#include "face_restoration/paste_geometry.h"
#include "image/float_grid.h"
#include "runtime/engine_error.h"

namespace engine {

struct PasteMasks {
  FloatGrid edge;  // coverage eroded by one pixel
  FloatGrid soft;  // the blend weight
};

// The second erosion and blur of the soft mask for an edge-mask sum and k.
struct SoftMaskPlan {
  size_t erode_size = 1;  // r
  size_t kernel = 3;      // (r + 1) | 1
  size_t window_pad = 0;  // r + kernel + 4
};
SoftMaskPlan soft_mask_plan(double edge_sum, double spread);

// Coverage, edge and soft masks of the region for an S × S face.
PasteMasks paste_masks(const PasteGeometry& geometry, uint32_t face_size);

// The soft mask from an edge mask: zero when no value exceeds 1e-6.
FloatGrid soft_mask_from_edge(const FloatGrid& edge, double spread);

// The 512 × 512 face-shape weight of a parsed face: the face classes and the skin's 41-pixel neighbourhood,
// blurred twice and zero in a 10-pixel border.
FloatGrid face_shape_mask(const FaceLabelMap& labels);

// soft = min(soft, face shape carried into the region as bytes).
void narrow_to_face_shape(FloatGrid& soft, const FloatGrid& shape, const PasteGeometry& geometry);

}  // namespace engine
