/*
 * Applies up to three lens steps to a linear sequence of one image: distortion resamples it, the
 * vignette scales its pixels, and defringe desaturates purple and green near strong edges.
 * Distortion and vignette measure position from the centre given by lens_geometry, while defringe
 * first builds a luminance edge map of the image as the earlier steps left it. The order matters,
 * because distortion reads the caller's image and the later steps write to the copy held by
 * apply_lens_corrections. The per-pixel work is handed to the grading helpers, and the anonymous
 * functions rely on size checks made in apply_lens_corrections.
 */
#include "portrait_retouching/color_grading/lens.h"

#include <tbb/parallel_reduce.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "portrait_retouching/color_grading/color_pass_math.h"
#include "portrait_retouching/color_grading/grading_parallel.h"

namespace engine {
namespace {

constexpr float kSqrt2 = 1.4142135f;

struct LensGeometry {
  float cx;
  float cy;
  float diag;
};

// The centre and half diagonal in pixels. Dividing an offset by diag gives radius 1 at the corner
// (0, 0), whatever the image size or aspect.
LensGeometry lens_geometry(const WorkingRgb& image) {
  const float cx = static_cast<float>(image.width) / 2.0f;
  const float cy = static_cast<float>(image.height) / 2.0f;
  return {cx, cy, std::sqrt(cx * cx + cy * cy)};
}

// Bilinear sample at (sx, sy), inside 0..W-1 x 0..H-1.
void sample_bilinear(const WorkingRgb& image, float sx, float sy, float* out) {
  const uint32_t x0 = static_cast<uint32_t>(std::floor(sx));
  const uint32_t y0 = static_cast<uint32_t>(std::floor(sy));
  const uint32_t x1 = std::min(x0 + 1, image.width - 1);
  const uint32_t y1 = std::min(y0 + 1, image.height - 1);
  const float fx = sx - static_cast<float>(x0);
  const float fy = sy - static_cast<float>(y0);
  const auto at = [&](uint32_t x, uint32_t y) { return image.data.data() + (size_t{y} * image.width + x) * 3; };
  const float* p00 = at(x0, y0);
  const float* p10 = at(x1, y0);
  const float* p01 = at(x0, y1);
  const float* p11 = at(x1, y1);
  for (int c = 0; c < 3; ++c) {
    // The four weights sum to 1. With fx = 0.25 and fy = 0.5 they are 0.375, 0.125, 0.375 and
    // 0.125 for p00, p10, p01 and p11.
    out[c] = p00[c] * (1.0f - fx) * (1.0f - fy) + p10[c] * fx * (1.0f - fy) + p01[c] * (1.0f - fx) * fy +
             p11[c] * fx * fy;
  }
}

// Works backwards, from each output pixel to the source position it shows, so the output has no
// holes. It needs a separate target, because a pixel may read neighbours that an in-place pass
// would have overwritten.
WorkingRgb correct_distortion(const WorkingRgb& image, const RetouchParams& params) {
  const float k = lens_distortion_k(params.lens_distortion);
  const float zoom = lens_zoom(k, params.lens_constrain_crop);
  const LensGeometry g = lens_geometry(image);
  const float last_x = static_cast<float>(image.width) - 1.0f;
  const float last_y = static_cast<float>(image.height) - 1.0f;
  return grading_map_pixels(image, [&](float* px, uint32_t x, uint32_t y) {
    const float dx = (static_cast<float>(x) - g.cx) / g.diag * zoom;
    const float dy = (static_cast<float>(y) - g.cy) / g.diag * zoom;
    // The source radius is r(1 + k r²). At r = 1, k = -0.15 reads from 0.85, inside the image,
    // while k = 0.5 reads from 1.5, beyond it.
    const float s = 1.0f + k * (dx * dx + dy * dy);
    const float sx = g.cx + dx * s * g.diag;
    const float sy = g.cy + dy * s * g.diag;
    // Written as a negation so that a NaN coordinate also turns black instead of reaching the
    // unsigned conversion in sample_bilinear.
    if (!(sx >= 0.0f && sy >= 0.0f && sx < last_x && sy < last_y)) {
      std::fill(px, px + 3, 0.0f);
      return;
    }
    sample_bilinear(image, sx, sy, px);
  });
}

void apply_vignette(WorkingRgb& image, float amount, float midpoint) {
  // Keeping mid below 1 keeps span above 0 for the division below. A midpoint of 0.5 starts the
  // falloff at 0.707 and ends it at the corner, 1.414.
  const float mid = std::min(std::max(midpoint, 0.01f), 0.99f);
  const float start = mid * kSqrt2;
  const float span = kSqrt2 - start;
  const LensGeometry g = lens_geometry(image);
  grading_update_pixels(image, [&](float* px, uint32_t x, uint32_t y) {
    // Each axis is divided by its own half size, so the falloff is an ellipse that follows the
    // aspect. This needs a width and height above 0, which the caller checks.
    const float dx = (static_cast<float>(x) - g.cx) / g.cx;
    const float dy = (static_cast<float>(y) - g.cy) / g.cy;
    const float f = smoother_step((std::sqrt(dx * dx + dy * dy) - start) / span);
    // Where f is 1, an amount of 1 multiplies by 1.55 and an amount of -1 by 2^-2.5, about 0.18.
    // The exponential keeps the darkening factor above 0.
    const float factor = amount > 0.0f ? 1.0f + amount * 0.55f * f : std::exp2(amount * 2.5f * f);
    for (int c = 0; c < 3; ++c) px[c] = grading_zero_clamp(px[c] * factor);
  });
}

// Sobel gradient magnitude of the luminance; 0 on the one-pixel border.
std::vector<float> edge_strength(const WorkingRgb& image) {
  const size_t w = image.width;
  std::vector<float> lum(w * image.height);
  // The whole luminance plane is finished before the gradient pass, which reads the rows above and
  // below its own.
  grid_for_each_row(image.height, [&](uint32_t y) {
    for (size_t x = 0; x < w; ++x) {
      const float* px = image.data.data() + (y * w + x) * 3;
      lum[y * w + x] = grading_luminance(px[0], px[1], px[2]);
    }
  });
  std::vector<float> edges(lum.size(), 0.0f);
  grid_for_each_row(image.height, [&](uint32_t y) {
    if (y == 0 || y + 1 >= image.height) return;
    for (size_t x = 1; x + 1 < w; ++x) {
      const auto l = [&](size_t xx, size_t yy) { return lum[yy * w + xx]; };
      const float gx = -l(x - 1, y - 1) + l(x + 1, y - 1) - 2.0f * l(x - 1, y) + 2.0f * l(x + 1, y) -
                       l(x - 1, y + 1) + l(x + 1, y + 1);
      const float gy = -l(x - 1, y - 1) - 2.0f * l(x, y - 1) - l(x + 1, y - 1) + l(x - 1, y + 1) +
                       2.0f * l(x, y + 1) + l(x + 1, y + 1);
      edges[y * w + x] = std::sqrt(gx * gx + gy * gy);
    }
  });
  return edges;
}

// Largest value; the maximum is the same whatever the split, so the thread count does not matter.
float largest_edge(const std::vector<float>& edges) {
  return tbb::parallel_reduce(
      tbb::blocked_range<size_t>(0, edges.size()), 0.0f,
      [&](const tbb::blocked_range<size_t>& r, float m) {
        for (size_t i = r.begin(); i != r.end(); ++i) m = std::max(m, edges[i]);
        return m;
      },
      [](float a, float b) { return std::max(a, b); });
}

// A raised cosine over hue: the full amount at the centre, half of it midway to half_width, and 0
// from there outwards. A negative amount counts as 0, so it cannot cancel the other fringe's
// weight.
float fringe_weight(float hue, float centre, float half_width, float amount) {
  if (!(amount > 0.0f)) return 0.0f;
  const float dist = hue_distance(hue, centre);
  if (dist >= half_width) return 0.0f;
  return 0.5f * (1.0f + std::cos(std::numbers::pi_v<float> * dist / half_width)) * amount;
}

// Each pixel changes by its own colour and the edges measured before any change, so it runs in place.
void defringe(WorkingRgb& image, float purple, float green) {
  const std::vector<float> edges = edge_strength(image);
  // The floor avoids dividing by 0 in a flat image. Strength is relative to this image's strongest
  // edge, so one very sharp edge weakens the effect on the others.
  const float emax = std::max(largest_edge(edges), 0.000001f);
  grading_update_pixels(image, [&](float* px, uint32_t x, uint32_t y) {
    const float e = std::min(edges[size_t{y} * image.width + x] / emax, 1.0f);
    if (e < 0.05f) return;
    HslPixel c = rgb_to_hsl(px[0], px[1], px[2]);
    c.h = std::fmod(c.h, 360.0f);
    // The bands span 250 to 350 and 70 to 180 degrees and do not overlap. Purple 0.8 at hue 325
    // with e = 0.5 gives 0.4 × 0.5 = 0.2, leaving 80% of the saturation.
    const float desat =
        std::min(fringe_weight(c.h, 300.0f, 50.0f, purple) * e + fringe_weight(c.h, 125.0f, 55.0f, green) * e, 1.0f);
    if (desat < 0.00001f) return;
    c.s *= 1.0f - desat;
    store_hsl(px, c);
  });
}

}  // namespace

float lens_distortion_k(float distortion) { return distortion >= 0.0f ? distortion * -0.15f : distortion * -0.5f; }

float lens_zoom(float k, bool constrain_crop) {
  // With k at or below 0 samples move towards the centre, so no empty corners arise and no zoom is
  // needed.
  if (!(k > 0.000001f) || !constrain_crop) return 1.0f;
  float lo = 0.3f;
  float hi = 1.0f;
  // Bisection on z(1 + k z²), which rises with z for k > 0. For k = 0.5 it settles near 0.771,
  // where the output corner reads the source corner; lo is returned because it is the side that
  // does not exceed 1.
  for (int i = 0; i < 30; ++i) {
    const float m = (lo + hi) / 2.0f;
    if (m * (1.0f + k * m * m) > 1.0f) {
      hi = m;
    } else {
      lo = m;
    }
  }
  return lo;
}

bool lens_active(const RetouchParams& p) {
  return std::fabs(p.lens_distortion) >= 0.00001f || std::fabs(p.lens_vignette) >= 0.00001f ||
         std::fabs(p.lens_defringe_purple) >= 0.00001f || std::fabs(p.lens_defringe_green) >= 0.00001f;
}

WorkingRgb apply_lens_corrections(const WorkingRgb& image, const RetouchParams& params) {
  // The distortion resamples into a new image; the vignette and the defringe then work in place on the
  // one image this call owns, so it copies the input at most once.
  std::optional<WorkingRgb> out;
  // Copies the input only if no earlier step has made an image; otherwise later steps continue on
  // that result.
  const auto owned = [&]() -> WorkingRgb& {
    if (!out) out = image;
    return *out;
  };
  // Must stay first: it reads the input and replaces out, which would discard a vignette or
  // defringe already applied.
  if (std::fabs(params.lens_distortion) > 0.00001f) out = correct_distortion(image, params);
  if (std::fabs(params.lens_vignette) > 0.00001f && image.width > 0 && image.height > 0) {
    apply_vignette(owned(), params.lens_vignette, params.lens_vignette_midpoint);
  }
  const bool fringe = params.lens_defringe_purple > 0.00001f || params.lens_defringe_green > 0.00001f;
  // Smaller images have no pixel with a full 3 x 3 neighbourhood, so their edge map would be all
  // 0.
  if (fringe && image.width >= 3 && image.height >= 3) {
    defringe(owned(), params.lens_defringe_purple, params.lens_defringe_green);
  }
  return out ? std::move(*out) : image;
}

}  // namespace engine
