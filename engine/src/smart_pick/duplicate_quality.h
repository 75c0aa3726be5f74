// How near-duplicates of one scene compare, so that a group keeps its best photo: a sharpness that
// brightening or darkening does not change, how well the photo is exposed, its faces and its verdicts.
#pragma once

#include <cstddef>

#include "image/decoded_image.h"

namespace engine {

struct DuplicateQuality {
  float sharpness = 0;  // Laplacian variance over luma variance; 0 for a flat photo
  float exposure = 0;   // 1 − the share of clipped pixels − |mean luma − 118| / 128; at most 1
  bool operator==(const DuplicateQuality&) const = default;
};

struct DuplicateVerdicts {
  bool closed_eye = false;
  bool blurry = false;
  bool overexposed = false;
  bool underexposed = false;
};

// Measured on a gray copy of at most 1024 pixels on the long side; clipped pixels have a luma of at most 2
// or at least 253. All zero for an image too small to measure.
DuplicateQuality duplicate_quality(const DecodedImage& photo);

// log2 of the sharpness (from 1e-4) + 4 × exposure + 0.5 per face (at most 20) − 6 per verdict: a verdict
// outweighs any measured difference between copies of one scene, and among copies with the same verdicts a
// blurred, darkened or washed-out one ranks below the clean one.
float duplicate_rank(const DuplicateQuality& quality, const DuplicateVerdicts& verdicts, size_t face_count);

}  // namespace engine
