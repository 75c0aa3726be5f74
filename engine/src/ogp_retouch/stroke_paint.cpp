#include "ogp_retouch/stroke_paint.h"

#include <algorithm>
#include <cmath>

#include "ogp_retouch/path_mask.h"

namespace engine {
namespace {

uint8_t rounded_channel(float v) {
  return static_cast<uint8_t>(std::min(std::max(std::round(v), 0.0f), 255.0f));
}

template <typename SamplePosition>
void blend_mask_from(const Rgb8Image& source, Rgb8Image& canvas, const PathMask& mask, float opacity,
                     const SamplePosition& position) {
  for (int32_t y = mask.top; y < mask.top + mask.height; ++y) {
    for (int32_t x = mask.left; x < mask.left + mask.width; ++x) {
      const float m = mask.at(x, y);
      if (!(m > 0)) continue;
      const auto [sx, sy] = position(x, y);
      uint8_t* pixel = canvas.pixels.data() + (static_cast<size_t>(y) * canvas.width + x) * 3;
      blend_stroke_pixel(pixel, sample_rgb_bilinear(source, sx, sy), m, opacity);
    }
  }
}

}  // namespace

float clamped_unit(float value) { return std::min(std::max(value, 0.0f), 1.0f); }

std::array<uint8_t, 3> sample_rgb_bilinear(const Rgb8Image& image, float x, float y) {
  if (image.width == 0 || image.height == 0) return {0, 0, 0};
  const auto max_x = static_cast<float>(image.width - 1);
  const auto max_y = static_cast<float>(image.height - 1);
  // A non-finite position reads the first pixel rather than an undefined one.
  x = std::isfinite(x) ? std::min(std::max(x, 0.0f), max_x) : 0.0f;
  y = std::isfinite(y) ? std::min(std::max(y, 0.0f), max_y) : 0.0f;
  const auto x0 = static_cast<uint32_t>(std::floor(x));
  const auto y0 = static_cast<uint32_t>(std::floor(y));
  const uint32_t x1 = std::min(x0 + 1, image.width - 1);
  const uint32_t y1 = std::min(y0 + 1, image.height - 1);
  const float fx = x - static_cast<float>(x0);
  const float fy = y - static_cast<float>(y0);
  const auto at = [&](uint32_t px, uint32_t py, int c) {
    return static_cast<float>(image.pixels[(static_cast<size_t>(py) * image.width + px) * 3 + c]);
  };
  std::array<uint8_t, 3> out{};
  for (int c = 0; c < 3; ++c) {
    const float v = (1 - fy) * ((1 - fx) * at(x0, y0, c) + fx * at(x1, y0, c)) +
                    fy * ((1 - fx) * at(x0, y1, c) + fx * at(x1, y1, c));
    out[c] = rounded_channel(v);
  }
  return out;
}

void blend_stroke_pixel(uint8_t* pixel, const std::array<uint8_t, 3>& sample, float coverage, float opacity) {
  const float a = clamped_unit(coverage * opacity);
  if (!(a > 0)) return;
  for (int c = 0; c < 3; ++c) {
    pixel[c] = rounded_channel(a * static_cast<float>(sample[c]) + (1 - a) * static_cast<float>(pixel[c]));
  }
}

void apply_clone_stroke(const Rgb8Image& snapshot, Rgb8Image& canvas, const bridge::OgpCloneStampStroke& stroke) {
  const auto points = resampled_stroke_points(stroke);
  if (points.empty()) return;
  const auto mask = build_path_mask(static_cast<int32_t>(canvas.width), static_cast<int32_t>(canvas.height), points,
                                    effective_brush_radius(stroke), stroke.hardness);
  if (!mask) return;
  const float dx = stroke.source_x - points.front().x;
  const float dy = stroke.source_y - points.front().y;
  blend_mask_from(snapshot, canvas, *mask, clamped_unit(stroke.opacity), [dx, dy](int32_t x, int32_t y) {
    return std::pair{static_cast<float>(x) + dx, static_cast<float>(y) + dy};
  });
}

void apply_restore_stroke(const Rgb8Image& restore_source, Rgb8Image& canvas,
                          const bridge::OgpCloneStampStroke& stroke) {
  stamp_along_path(restore_source, canvas, resampled_stroke_points(stroke), effective_brush_radius(stroke),
                   stroke.hardness, clamped_unit(stroke.opacity));
}

void stamp_along_path(const Rgb8Image& source, Rgb8Image& canvas, std::span<const StrokePoint> points, float radius,
                      float hardness, float opacity) {
  if (points.empty()) return;
  const auto mask = build_path_mask(static_cast<int32_t>(canvas.width), static_cast<int32_t>(canvas.height), points,
                                    radius, hardness);
  if (!mask) return;
  blend_mask_from(source, canvas, *mask, opacity, [](int32_t x, int32_t y) {
    return std::pair{static_cast<float>(x), static_cast<float>(y)};
  });
}

}  // namespace engine
