/*
 * Paints a stroke in two steps: a coverage mask is built along its path, then blend_mask_from
 * mixes source pixels into the canvas in place wherever the mask is above 0. Clone strokes read at
 * a fixed shift from each pixel, restore strokes and stamps at the pixel's own position; only that
 * position function differs. clone_stroke_source_rect and apply_clone_stroke derive path and shift
 * through the same clone_path, so a caller can fetch just the rectangle a stroke needs and pass it
 * as a SampleWindow.
 */
#include "ogp_retouch/stroke_paint.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>

#include "image/rounded_sample.h"
#include "ogp_retouch/path_mask.h"

namespace engine {
namespace {

// A band of 8 rows or fewer is not split further, which keeps the scheduling cost small against
// the work on the pixels.
constexpr int32_t kBlendGrainRows = 8;

// The sampler and the blend of the header, here so that the per-pixel loops inline them.
inline float clamped_coordinate(float v, uint32_t size) {
  // NaN would pass through min and max unchanged and make the later cast to an integer undefined,
  // hence the finite test. Size must be above 0, since size − 1 wraps around for 0.
  return std::isfinite(v) ? std::min(std::max(v, 0.0f), static_cast<float>(size - 1)) : 0.0f;
}

inline std::array<uint8_t, 3> sample_window(const SampleWindow& image, float x, float y) {
  if (image.width == 0 || image.height == 0) return {0, 0, 0};
  x = clamped_coordinate(x, image.width);
  y = clamped_coordinate(y, image.height);
  const auto x0 = static_cast<uint32_t>(std::floor(x));
  const auto y0 = static_cast<uint32_t>(std::floor(y));
  const float fx = x - static_cast<float>(x0);
  const float fy = y - static_cast<float>(y0);
  // Photo coordinates become an offset into the held rectangle, signed and in 64 bits. With left
  // 100, top 50 and row_pixels 40, pixel (103, 52) lies at (2 · 40 + 3) · 3 = byte 249.
  const auto at = [&](uint32_t px, uint32_t py) {
    return image.pixels + ((static_cast<int64_t>(py) - image.top) * static_cast<int64_t>(image.row_pixels) +
                           (static_cast<int64_t>(px) - image.left)) * 3;
  };
  // On a whole pixel the weights are 1 and 0 and the sum is that pixel exactly.
  if (fx == 0 && fy == 0) {
    const uint8_t* p = at(x0, y0);
    return {p[0], p[1], p[2]};
  }
  // x can sit on the last column while y lies between two rows. The right neighbour then has
  // weight 0 but is still read, so its index must stay on the image.
  const uint32_t x1 = std::min(x0 + 1, image.width - 1);
  const uint32_t y1 = std::min(y0 + 1, image.height - 1);
  const uint8_t* p00 = at(x0, y0);
  const uint8_t* p10 = at(x1, y0);
  const uint8_t* p01 = at(x0, y1);
  const uint8_t* p11 = at(x1, y1);
  std::array<uint8_t, 3> out{};
  for (int c = 0; c < 3; ++c) {
    // With fx 0.25, fy 0.5, upper pixels 100 and 200 and lower pixels 0 and 40, the rows give 125
    // and 10 and v is 67.5, stored as 68.
    const float v = (1 - fy) * ((1 - fx) * static_cast<float>(p00[c]) + fx * static_cast<float>(p10[c])) +
                    fy * ((1 - fx) * static_cast<float>(p01[c]) + fx * static_cast<float>(p11[c]));
    out[c] = rounded_byte(v);
  }
  return out;
}

inline bool on_image(uint32_t width, uint32_t height, float x, float y) {
  // For width 100, x from −0.5 to 99.5 passes; sample_window then clamps 99.3 to column 99. NaN
  // fails the comparisons and counts as off the image.
  return x >= -0.5f && y >= -0.5f && x <= static_cast<float>(width) - 0.5f && y <= static_cast<float>(height) - 0.5f;
}

inline void blend_pixel(uint8_t* pixel, const std::array<uint8_t, 3>& sample, float coverage, float opacity) {
  const float a = std::min(std::max(coverage * opacity, 0.0f), 1.0f);
  // Written as a negation so that a NaN weight also leaves the pixel alone. Coverage 0.5 at
  // opacity 0.8 gives a = 0.4, which turns 100 under a sample of 200 into 140.
  if (!(a > 0)) return;
  for (int c = 0; c < 3; ++c) {
    pixel[c] = rounded_byte(a * static_cast<float>(sample[c]) + (1 - a) * static_cast<float>(pixel[c]));
  }
}

// Rows of the mask on the data-parallel pool: a stroke's pixels depend only on the source and their own old
// value, so the rows are independent.
template <typename SamplePosition>
void blend_mask_from(const SampleWindow& source, Rgb8Image& canvas, const PathMask& mask, float opacity,
                     const SamplePosition& position) {
  // Mask rows and columns are canvas coordinates and are not checked again below, so the mask must
  // lie within the canvas.
  const tbb::blocked_range<int32_t> rows(mask.top, mask.top + mask.height, kBlendGrainRows);
  tbb::parallel_for(rows, [&](const tbb::blocked_range<int32_t>& band) {
    for (int32_t y = band.begin(); y < band.end(); ++y) {
      for (int32_t x = mask.left; x < mask.left + mask.width; ++x) {
        const float m = mask.at(x, y);
        if (!(m > 0)) continue;
        const auto [sx, sy] = position(x, y);
        // Tested against the photo's size, not the rectangle the window holds: a window that is
        // too small is not noticed here.
        if (!on_image(source.width, source.height, sx, sy)) continue;
        // The cast comes before the multiplication so that the offset of a large canvas is not
        // computed in 32 bits.
        uint8_t* pixel = canvas.pixels.data() + (static_cast<size_t>(y) * canvas.width + x) * 3;
        blend_pixel(pixel, sample_window(source, sx, sy), m, opacity);
      }
    }
  });
}

// The clone stroke's resampled path and the shift from each pixel to where it is copied from.
struct ClonePath {
  std::vector<StrokePoint> points;
  // A source at (300, 200) and a first point at (120, 80) give the shift (180, 120), so canvas
  // pixel (125, 90) copies from (305, 210).
  float dx = 0, dy = 0;
};

ClonePath clone_path(const bridge::OgpCloneStampStroke& stroke) {
  ClonePath path{resampled_stroke_points(stroke)};
  // front() needs a point; without one the shift stays 0 and apply_clone_stroke stops at the empty
  // path.
  if (path.points.empty()) return path;
  path.dx = stroke.source_x - path.points.front().x;
  path.dy = stroke.source_y - path.points.front().y;
  return path;
}

}  // namespace

float clamped_unit(float value) { return std::min(std::max(value, 0.0f), 1.0f); }

SampleWindow whole_sample_window(const Rgb8Image& image) {
  // Borrows the image's pixels, so the image must outlive the window and keep its buffer.
  return {image.pixels.data(), image.width, 0, 0, image.width, image.height};
}

float clamped_sample_coordinate(float v, uint32_t size) { return clamped_coordinate(v, size); }

bool samples_on_image(uint32_t width, uint32_t height, float x, float y) { return on_image(width, height, x, y); }

std::array<uint8_t, 3> sample_rgb_bilinear(const SampleWindow& image, float x, float y) {
  return sample_window(image, x, y);
}

std::array<uint8_t, 3> sample_rgb_bilinear(const Rgb8Image& image, float x, float y) {
  return sample_rgb_bilinear(whole_sample_window(image), x, y);
}

void blend_stroke_pixel(uint8_t* pixel, const std::array<uint8_t, 3>& sample, float coverage, float opacity) {
  blend_pixel(pixel, sample, coverage, opacity);
}

std::optional<PixelRect> clone_stroke_source_rect(uint32_t canvas_width, uint32_t canvas_height,
                                                  const bridge::OgpCloneStampStroke& stroke) {
  const ClonePath path = clone_path(stroke);
  // Size, points and radius must match those apply_clone_stroke gives build_path_mask, or the
  // rectangle may miss pixels that the stroke reads.
  const auto mask = path_mask_rectangle(static_cast<int32_t>(canvas_width), static_cast<int32_t>(canvas_height),
                                        path.points, effective_brush_radius(stroke));
  if (!mask) return std::nullopt;
  // Sample positions grow with the pixel's, so the first and last pixels of the mask bound what is read: the
  // pixel under the clamped position and the one after it.
  const auto first = [](float v, uint32_t size) {
    return static_cast<uint32_t>(std::floor(clamped_sample_coordinate(v, size)));
  };
  // Includes the right or lower neighbour that bilinear sampling reads. A mask from column 100, 50
  // wide, shifted by 30.5 on a canvas 1000 wide reads from 130 (130.5) to 180 (179.5 and its
  // neighbour): 51 columns.
  const auto last = [&first](float v, uint32_t size) { return std::min(first(v, size) + 1, size - 1); };
  const uint32_t x0 = first(static_cast<float>(mask->left) + path.dx, canvas_width);
  const uint32_t y0 = first(static_cast<float>(mask->top) + path.dy, canvas_height);
  const uint32_t x1 = last(static_cast<float>(mask->left + mask->width - 1) + path.dx, canvas_width);
  const uint32_t y1 = last(static_cast<float>(mask->top + mask->height - 1) + path.dy, canvas_height);
  return PixelRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The snapshot must not share the canvas's pixels: rows run in parallel and read at a shift, so
// they could pick up pixels already painted by this stroke.
void apply_clone_stroke(const SampleWindow& snapshot, Rgb8Image& canvas, const bridge::OgpCloneStampStroke& stroke) {
  const ClonePath path = clone_path(stroke);
  if (path.points.empty()) return;
  const auto mask = build_path_mask(static_cast<int32_t>(canvas.width), static_cast<int32_t>(canvas.height),
                                    path.points, effective_brush_radius(stroke), stroke.hardness);
  if (!mask) return;
  blend_mask_from(snapshot, canvas, *mask, clamped_unit(stroke.opacity), [&path](int32_t x, int32_t y) {
    return std::pair{static_cast<float>(x) + path.dx, static_cast<float>(y) + path.dy};
  });
}

void apply_clone_stroke(const Rgb8Image& snapshot, Rgb8Image& canvas, const bridge::OgpCloneStampStroke& stroke) {
  apply_clone_stroke(whole_sample_window(snapshot), canvas, stroke);
}

void apply_restore_stroke(const Rgb8Image& restore_source, Rgb8Image& canvas,
                          const bridge::OgpCloneStampStroke& stroke) {
  // source_x and source_y play no part here, as each pixel is read at its own position.
  stamp_along_path(restore_source, canvas, resampled_stroke_points(stroke), effective_brush_radius(stroke),
                   stroke.hardness, clamped_unit(stroke.opacity));
}

void stamp_along_path(const Rgb8Image& source, Rgb8Image& canvas, std::span<const StrokePoint> points, float radius,
                      float hardness, float opacity) {
  if (points.empty()) return;
  const auto mask = build_path_mask(static_cast<int32_t>(canvas.width), static_cast<int32_t>(canvas.height), points,
                                    radius, hardness);
  if (!mask) return;
  // Whole positions take the single-pixel branch of sample_window, so nothing is interpolated.
  // Canvas pixels beyond a smaller source are skipped by on_image.
  blend_mask_from(whole_sample_window(source), canvas, *mask, opacity, [](int32_t x, int32_t y) {
    return std::pair{static_cast<float>(x), static_cast<float>(y)};
  });
}

}  // namespace engine
