#include "optimal_group_photo/fast_fusion/bilinear_sample_rgb8.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>

#include "optimal_group_photo/fast_fusion/face_space_512.h"

namespace engine {

bool write_bilinear_rgb8(const Rgb8Image& image, float x, float y, uint8_t* out) {
  const uint32_t w = image.width, h = image.height;
  if (w == 0 || h == 0) return false;
  if (!(x >= 0.0f) || !(y >= 0.0f) || x > float(w) - 1.001f || y > float(h) - 1.001f) return false;
  const uint32_t x0 = static_cast<uint32_t>(x), y0 = static_cast<uint32_t>(y);
  const uint32_t x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
  const float u = x - float(x0), v = y - float(y0);
  const uint8_t* p00 = image.pixels.data() + (size_t{y0} * w + x0) * 3;
  const uint8_t* p10 = image.pixels.data() + (size_t{y0} * w + x1) * 3;
  const uint8_t* p01 = image.pixels.data() + (size_t{y1} * w + x0) * 3;
  const uint8_t* p11 = image.pixels.data() + (size_t{y1} * w + x1) * 3;
  for (size_t c = 0; c < 3; ++c) {
    const float value = float(p00[c]) * (1 - u) * (1 - v) + float(p10[c]) * u * (1 - v) +
                        float(p01[c]) * (1 - u) * v + float(p11[c]) * u * v;
    out[c] = round_to_byte(value);
  }
  return true;
}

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
          o[c] = round_to_byte(sample * m + float(b[c]) * (1 - m));
        }
      }
    }
  });
}

}  // namespace engine
