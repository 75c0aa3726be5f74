// Where a restored face goes back into the photo: the padded region around the face square mapped through
// the inverse alignment, and the affine from region pixels to face pixels.
#pragma once

#include <cstdint>

#include "face/alignment/affine_transform.h"
#include "face_restoration/codeformer_logic.h"

namespace engine {

// Always inside the photo and at least 1 × 1.
struct PasteRegion {
  uint32_t x0 = 0;
  uint32_t y0 = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PasteRegion&) const = default;
};

struct PasteGeometry {
  PasteRegion region;
  RegionAffine region_to_face{};
  double spread = 1;  // k = 1 + 1.25 · (1 − w): how far the masks reach beyond the face square
};

// `matrix` maps photo pixels to face pixels of an S × S face; w is the fidelity weight. A near-singular
// matrix places the square at (0, 0)–(S, S) of the photo (with a warning); sampling still uses the matrix.
PasteGeometry paste_geometry(const AffineMatrix& matrix, uint32_t face_size, float weight, uint32_t photo_width,
                             uint32_t photo_height);

}  // namespace engine
