/*
 * Starts from a copy of the base and changes only the pixels that the mask reaches, so just the
 * soft edge pays for the trip through Lab. Rows run in parallel without locks, as each task writes
 * its own rows.
 */
#include "optimal_group_photo/ogp_face_composite/full_face_512.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>

#include "optimal_group_photo/fast_fusion/face_space_512.h"
#include "optimal_group_photo/ogp_face_composite/lab_d50.h"

namespace engine {

Rgb8Image full_face_512(const Rgb8Image& base_crop, const Rgb8Image& donor_crop, std::span<const float> mask) {
  Rgb8Image out = base_crop;
  tbb::parallel_for(tbb::blocked_range<size_t>(0, kFaceSpaceSide), [&](const tbb::blocked_range<size_t>& rows) {
    // Rows 2 up to 4 cover pixels 1024 to 2047.
    for (size_t p = rows.begin() * kFaceSpaceSide; p < rows.end() * kFaceSpaceSide; ++p) {
      const float m = mask[p];
      if (m <= 0.001f) continue;
      const uint8_t* donor = donor_crop.pixels.data() + p * 3;
      uint8_t* o = out.pixels.data() + p * 3;
      if (m >= 0.999f) {
        std::copy(donor, donor + 3, o);
        continue;
      }
      const LabD50 d = srgb8_to_lab_d50(donor);
      const LabD50 b = srgb8_to_lab_d50(o);
      // With m = 0.25, a donor L of 80 over a base L of 40 gives 50.
      const auto mixed = lab_d50_to_srgb8(
          {m * d.l + (1 - m) * b.l, m * d.a + (1 - m) * b.a, m * d.b + (1 - m) * b.b});
      std::copy(mixed.begin(), mixed.end(), o);
    }
  });
  return out;
}

}  // namespace engine
