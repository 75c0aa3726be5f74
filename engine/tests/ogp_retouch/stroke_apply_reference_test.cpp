// The strokes of a call against a plain painter built from the single-stroke pieces: every stroke's mask over
// the whole photo, one pixel at a time, the whole photo copied before the clone strokes and the blur strokes'
// coverage held for the whole photo. Many strokes of every kind overlap, leave the photo and clone from
// fractional offsets, so any shortcut in the painter that changes a pixel shows here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "ogp_retouch/blur_strokes.h"
#include "ogp_retouch/clone_stamp_apply.h"
#include "ogp_retouch/path_mask.h"
#include "ogp_retouch/stroke_paint.h"
#include "ogp_retouch/stroke_path.h"

namespace engine {
namespace {

using bridge::OgpCloneStampStroke;

// A small repeatable number generator: equal seeds give equal sequences, so a failing mix can be
// run again.
struct Lcg {
  uint32_t state;
  uint32_t next() {
    // The unsigned product wraps modulo 2^32, which is the modulus the generator relies on.
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat quickly, bit 0 simply alternating, and callers take
    // small remainders like % 2; dropping eight bits avoids that pattern.
    return state >> 8;
  }
  // Splits the range into 10000 steps and stops one step short of hi: uniform(0, 1.4) gives 0.7
  // when the remainder is 5000.
  float uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(next() % 10000) / 10000.0f; }
};

// The index i counts channel bytes, so i / 3 is the pixel, its remainder by width is x and its
// quotient is y. The noise is drawn per channel, which leaves the three channels different.
Rgb8Image noise_photo(uint32_t width, uint32_t height, uint32_t seed) {
  Lcg random{seed};
  Rgb8Image image{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // Smooth ramps under noise, so that blurring and bilinear sampling both change values.
    image.pixels[i] = static_cast<uint8_t>((i / 3 % width) / 2 + (i / 3 / width) / 3 + random.next() % 90);
  }
  return image;
}

// Halves go away from zero, so 28.5 becomes 29, and the clamp comes before the cast because
// converting an out-of-range float to uint8_t is undefined.
uint8_t plain_round(float v) { return static_cast<uint8_t>(std::min(std::max(std::round(v), 0.0f), 255.0f)); }

// Here dx and dy lead from a canvas pixel to the position read in the source; restore strokes pass
// 0, 0. The source must be a different image from the canvas, or later pixels would sample ones
// already painted.
void paint_mask_plainly(const Rgb8Image& source, Rgb8Image& canvas, const std::vector<StrokePoint>& path,
                        const OgpCloneStampStroke& stroke, float dx, float dy) {
  const auto mask = build_path_mask(static_cast<int32_t>(canvas.width), static_cast<int32_t>(canvas.height), path,
                                    effective_brush_radius(stroke), stroke.hardness);
  if (!mask) return;
  for (int32_t y = mask->top; y < mask->top + mask->height; ++y) {
    for (int32_t x = mask->left; x < mask->left + mask->width; ++x) {
      const float sx = static_cast<float>(x) + dx;
      const float sy = static_cast<float>(y) + dy;
      // Pixels outside the brush stay as they are, and so do those whose source position is off
      // the image, where the sampler would otherwise repeat edge pixels.
      if (!(mask->at(x, y) > 0) || !samples_on_image(source.width, source.height, sx, sy)) continue;
      const auto sample = sample_rgb_bilinear(source, sx, sy);
      blend_stroke_pixel(canvas.pixels.data() + (static_cast<size_t>(y) * canvas.width + x) * 3, sample,
                         mask->at(x, y), clamped_unit(stroke.opacity));
    }
  }
}

// Blur strokes are not painted one by one. Their masks merge into one coverage map, their
// opacities into one mean that sets a single sigma, and the enclosing region is blurred once.
void blur_plainly(Rgb8Image& canvas, const std::vector<OgpCloneStampStroke>& blur, float scale) {
  std::vector<float> coverage(size_t{canvas.width} * canvas.height, 0.0f);
  std::optional<PathMask> span;
  float opacity_sum = 0;
  int kept = 0;
  for (const auto& stroke : blur) {
    const auto mask = build_path_mask(static_cast<int32_t>(canvas.width), static_cast<int32_t>(canvas.height),
                                      resampled_stroke_points(stroke), effective_brush_radius(stroke),
                                      stroke.hardness);
    // A stroke without a mask adds nothing to the mean, whereas one with a mask and opacity 0 does
    // count and lowers it.
    if (!mask) continue;
    const float o = clamped_unit(stroke.opacity);
    opacity_sum += o;
    ++kept;
    for (int32_t y = mask->top; y < mask->top + mask->height; ++y) {
      for (int32_t x = mask->left; x < mask->left + mask->width; ++x) {
        float& v = coverage[static_cast<size_t>(y) * canvas.width + x];
        // Overlaps keep the strongest coverage instead of adding up: 0.6 and 0.5 stay 0.6.
        v = std::max(v, mask->at(x, y) * o);
      }
    }
    if (!span) {
      // While the box grows, width and height hold its right and bottom edges, not its size. The
      // clipping below depends on that.
      span = PathMask{mask->left, mask->top, mask->left + mask->width, mask->top + mask->height, {}};
    } else {
      span->left = std::min(span->left, mask->left);
      span->top = std::min(span->top, mask->top);
      span->width = std::max(span->width, mask->left + mask->width);
      span->height = std::max(span->height, mask->top + mask->height);
    }
  }
  // Without any mask, kept is still 0, so this return also protects the division below.
  if (!span) return;
  const float strength = clamped_unit(opacity_sum / static_cast<float>(kept));
  const float sigma = blur_stroke_sigma(strength, scale);
  // The margin gives the blur real neighbours around the strokes: sigma 1.75 gives 3 × 2 = 6
  // pixels, and a sigma of 0 still gives 3.
  const auto pad = static_cast<int32_t>(std::max(3.0f * std::ceil(sigma), 3.0f));
  const int32_t left = std::max(0, span->left - pad), top = std::max(0, span->top - pad);
  const int32_t right = std::min(static_cast<int32_t>(canvas.width), span->width + pad);
  const int32_t bottom = std::min(static_cast<int32_t>(canvas.height), span->height + pad);
  Rgb8Image region{static_cast<uint32_t>(right - left), static_cast<uint32_t>(bottom - top), {}};
  for (int32_t y = top; y < bottom; ++y) {
    const auto row = canvas.pixels.begin() + (static_cast<ptrdiff_t>(y) * canvas.width + left) * 3;
    region.pixels.insert(region.pixels.end(), row, row + static_cast<ptrdiff_t>(region.width) * 3);
  }
  // The region is a separate copy, so writing blurred pixels into the canvas cannot feed back into
  // the blur.
  gaussian_blur_rgb8_truncating(region, sigma);
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = left; x < right; ++x) {
      const float v = clamped_unit(coverage[static_cast<size_t>(y) * canvas.width + x]);
      if (!(v > 0)) continue;
      uint8_t* pixel = canvas.pixels.data() + (static_cast<size_t>(y) * canvas.width + x) * 3;
      for (int c = 0; c < 3; ++c) {
        const float unblurred = pixel[c];
        float blurred = region.pixels[(static_cast<size_t>(y - top) * region.width + (x - left)) * 3 + c];
        // Below full strength the mean opacity mixes first and the coverage, which already
        // contains the stroke's opacity, blends again. With strength and coverage 0.5, blurred 200
        // over 100 becomes 150 and then 125. The rounding in between is part of the expected
        // result.
        if (strength < 0.999f) blurred = plain_round(strength * blurred + (1 - strength) * unblurred);
        pixel[c] = plain_round(v * blurred + (1 - v) * unblurred);
      }
    }
  }
}

Rgb8Image painted_plainly(Rgb8Image canvas, const Rgb8Image& restore, const std::vector<OgpCloneStampStroke>& strokes,
                          float blur_scale) {
  // Taken before any stroke is painted: clone strokes read from here, so one never copies what
  // another has just painted.
  const Rgb8Image snapshot = canvas;
  std::vector<OgpCloneStampStroke> blur;
  for (const auto& stroke : strokes) {
    if (stroke.kind == 2) {
      // Set aside until the other strokes are done, wherever they stand in the list.
      blur.push_back(stroke);
    } else if (stroke.kind == 1 || stroke.kind == 3) {
      paint_mask_plainly(restore, canvas, resampled_stroke_points(stroke), stroke, 0, 0);
    } else if (stroke.kind == 4) {
      // Kind 4 paints only at the points given, without the points that resampling fills in
      // between them.
      paint_mask_plainly(restore, canvas, stroke_points_from_flat(stroke.points), stroke, 0, 0);
    } else {
      const auto path = resampled_stroke_points(stroke);
      // The offset below needs a first point.
      if (path.empty()) continue;
      // One offset holds for the whole stroke: a path starting at (10, 10) with source (20, 15)
      // reads 10 to the right and 5 down throughout.
      paint_mask_plainly(snapshot, canvas, path, stroke, stroke.source_x - path.front().x,
                         stroke.source_y - path.front().y);
    }
  }
  blur_plainly(canvas, blur, blur_scale);
  return canvas;
}

struct StrokeMix {
  const char* name;
  uint32_t seed;
  int count;
  float max_radius;
  float blur_scale;
  // Makes the mean opacity exactly 1, which takes the branch without the first mix; random
  // opacities would hardly ever average that high.
  bool blur_at_full_opacity;
};

// Wavy strokes of random kinds (clone, restore, blur, restore dabs, an unknown kind) over and past the photo.
std::vector<OgpCloneStampStroke> random_strokes(const StrokeMix& mix, uint32_t width, uint32_t height) {
  Lcg random{mix.seed};
  // Clone and blur stand twice and so come up twice as often as the others. Kind 7 is unknown and
  // is painted as a clone.
  constexpr uint32_t kKinds[] = {0, 1, 2, 3, 4, 7, 0, 2};
  std::vector<OgpCloneStampStroke> strokes;
  for (int i = 0; i < mix.count; ++i) {
    OgpCloneStampStroke stroke;
    stroke.kind = kKinds[random.next() % 8];
    float x = random.uniform(-20, static_cast<float>(width) + 20);
    float y = random.uniform(-20, static_cast<float>(height) + 20);
    const int points = 1 + static_cast<int>(random.next() % 12);
    for (int p = 0; p < points; ++p) {
      stroke.points.push_back(x);
      stroke.points.push_back(y);
      x += random.uniform(-4, 14);
      y += random.uniform(-6, 6);
    }
    stroke.brush_radius = random.uniform(0.5f, mix.max_radius);
    // Whole and fractional offsets, some far outside the photo.
    stroke.source_x = stroke.points[0] + (random.next() % 2 ? std::round(random.uniform(-60, 60))
                                                            : random.uniform(-400, 400));
    stroke.source_y = stroke.points[1] + std::round(random.uniform(-50, 50)) + (random.next() % 3 ? 0.0f : 0.37f);
    // Opacity runs up to 1.4 and hardness up to 1.2, so values past 1 are exercised too.
    stroke.opacity = stroke.kind == 2 && mix.blur_at_full_opacity ? 1.0f : random.uniform(0, 1.4f);
    stroke.hardness = random.uniform(0, 1.2f);
    stroke.commit_seq = static_cast<uint32_t>(i);
    strokes.push_back(std::move(stroke));
  }
  return strokes;
}

TEST(ApplyCloneStampStrokes, ManyStrokesPaintTheSamePixelsAsThePlainPainter) {
  const StrokeMix mixes[] = {
      {"small spread strokes", 11, 60, 12, 1.0f, false},
      {"large strokes covering most of the photo", 23, 30, 90, 2.5f, false},
      {"blur strokes at full opacity", 37, 40, 20, 1.5f, true},
      {"a few strokes, wide blur", 41, 6, 30, 9.0f, false},
  };
  // Both images have the same size, as restore strokes read the same coordinates, but different
  // seeds, so that restoring changes pixels.
  const Rgb8Image photo = noise_photo(257, 181, 5);
  const Rgb8Image restore = noise_photo(257, 181, 6);
  for (const StrokeMix& mix : mixes) {
    SCOPED_TRACE(mix.name);
    const auto strokes = random_strokes(mix, photo.width, photo.height);
    Rgb8Image canvas = photo;
    apply_clone_stamp_strokes(canvas, &restore, strokes, mix.blur_scale);
    const Rgb8Image expected = painted_plainly(photo, restore, strokes, mix.blur_scale);
    // Guards against an empty comparison: two painters that both did nothing would agree as well.
    ASSERT_NE(expected.pixels, photo.pixels);
    size_t differing = 0;
    // Counting keeps a failure readable, where comparing the vectors would print from 139551
    // bytes.
    for (size_t i = 0; i < canvas.pixels.size(); ++i) differing += canvas.pixels[i] != expected.pixels[i];
    EXPECT_EQ(differing, 0u);
  }
}

}  // namespace
}  // namespace engine
