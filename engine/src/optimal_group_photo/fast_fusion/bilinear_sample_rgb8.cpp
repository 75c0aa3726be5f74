/*
 * Wraps the inline sampler in an optional and blends a mapped source over a base, row by row in
 * parallel. Tasks take disjoint row ranges and write only their own output pixels, so no lock is
 * needed; mask and output must cover the base's full size.
 */
#include "optimal_group_photo/fast_fusion/bilinear_sample_rgb8.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>

#include "optimal_group_photo/fast_fusion/face_space_512.h"

namespace engine {

std::optional<Rgb8Pixel> sample_bilinear_rgb8(const Rgb8Image& image, float x, float y) {
  Rgb8Pixel pixel{};
  if (!write_bilinear_rgb8(image, x, y, pixel.data())) return std::nullopt;
  return pixel;
}

void blend_affine_in_mask(Rgb8Image& output, const Rgb8Image& base, std::span<const float> mask,
                          const std::optional<AffineMatrix>& transform, const Rgb8Image& source) {
  const uint32_t w = base.width;
  tbb::parallel_for(tbb::blocked_range<uint32_t>(0, base.height), [&](const tbb::blocked_range<uint32_t>& rows) {
    for (uint32_t y = rows.begin(); y != rows.end(); ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        const size_t i = size_t{y} * w + x;
        const uint8_t* b = base.pixels.data() + i * 3;
        uint8_t* o = output.pixels.data() + i * 3;
        const float m = mask[i];
        // Tested before the transform, so these pixels take the base's exact bytes even when there
        // is no transform.
        if (m <= 0.001f) {
          std::copy(b, b + 3, o);
          continue;
        }
        if (!transform) continue;
        const AffineMatrix& a = *transform;
        const float px = float(x) + 0.5f, py = float(y) + 0.5f;
        const std::optional<Rgb8Pixel> s =
            sample_bilinear_rgb8(source, a[0] * px + a[1] * py + a[2], a[3] * px + a[4] * py + a[5]);
        for (size_t c = 0; c < 3; ++c) {
          const float sample = s ? float((*s)[c]) : float(b[c]);
          // With sample 200, base 100 and m 0.25 the channel becomes 125. A missing sample puts
          // the base in both terms, which leaves the base value.
          o[c] = round_to_byte(sample * m + float(b[c]) * (1 - m));
        }
      }
    }
  });
}

}  // namespace engine
