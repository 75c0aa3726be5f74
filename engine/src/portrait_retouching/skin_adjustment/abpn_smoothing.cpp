/*
 * Applies a gray layer to an image as a soft light in encoded sRGB, where a layer value of 0.5
 * changes nothing. Pixels go from linear ProPhoto to linear sRGB, are blended, and return to
 * ProPhoto. For faces, the feather and an optional guard weaken the layer itself; for bodies, the
 * mask weakens the layer and the feather then mixes the result with the input. The layer must
 * already have the image's size, which abpn_resample_layer provides. The same bilinear sampler
 * stretches both layers and the feather map.
 */
#include "portrait_retouching/skin_adjustment/abpn_smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "image/grid_parallel.h"
#include "portrait_retouching/shared/bilinear_axis.h"

namespace engine {
namespace {

constexpr std::size_t kAbpnFeatherSide = 500;

// A source plane (rows × cols, row-major) sampled into a height × width target.
void abpn_bilinear_plane(const float* source, std::size_t rows, std::size_t cols, float* target, std::size_t width,
                         std::size_t height) {
  // Source samples per target pixel; width and height must not be zero. A 512-wide plane stretched
  // to 1024 gives 0.5.
  const float scaleX = static_cast<float>(cols) / static_cast<float>(width);
  const float scaleY = static_cast<float>(rows) / static_cast<float>(height);
  grid_for_each_row(height, [&](std::size_t y) {
    const BilinearAxis ay = bilinear_axis(y, scaleY, rows);
    for (std::size_t x = 0; x < width; ++x) {
      const BilinearAxis ax = bilinear_axis(x, scaleX, cols);
      const float top = (1.0f - ax.fraction) * source[ay.lower * cols + ax.lower] + ax.fraction * source[ay.lower * cols + ax.upper];
      const float bottom =
          (1.0f - ax.fraction) * source[ay.upper * cols + ax.lower] + ax.fraction * source[ay.upper * cols + ax.upper];
      target[y * width + x] = (1.0f - ay.fraction) * top + ay.fraction * bottom;
    }
  });
}

// Rises over the first 20 samples and falls after 480: k = 10 gives 0.5, k = 481 gives 0.95 and
// the last, k = 499, gives 0.05. The first sample is 0, the last is not.
float abpn_feather_ramp(std::size_t k) {
  if (k <= 20) return static_cast<float>(k) / 20.0f;
  if (k <= 480) return 1.0f;
  return static_cast<float>(kAbpnFeatherSide - k) / 20.0f;
}

Rgb3f abpn_apply_matrix(const Matrix3f& m, const Rgb3f& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// The layer's value for colour channel c at a pixel: one channel per colour, else the first for all.
float abpn_layer_value(const GrayLayer& layer, std::size_t c, std::size_t pixel, std::size_t planeSize) {
  const std::size_t channel = layer.shape[1] >= 3 ? c : 0;
  return layer.values[channel * planeSize + pixel];
}

// Soft light of the encoded linear-sRGB channels with the layer scaled by the strength and then by the
// weight; the linear result per channel.
Rgb3f abpn_soft_light(const Rgb3f& linearSrgb, const GrayLayer& layer, std::size_t pixel, std::size_t planeSize,
                      float strength, float weight) {
  Rgb3f out{};
  for (std::size_t c = 0; c < 3; ++c) {
    const float base = srgb_encode(linearSrgb[c]);
    // Strength scales the distance from the neutral 0.5, and the clamp bounds an overshoot: a
    // layer value of 0.9 at strength 2 would reach 1.3 and becomes 1.
    float blend = std::clamp(0.5f + (abpn_layer_value(layer, c, pixel, planeSize) - 0.5f) * strength, 0.0f, 1.0f);
    // Weight 0 brings the blend back to 0.5, where the formula below returns the base. A layer
    // value of 0.8 at strength 0.5 gives 0.65, and weight 0.5 then gives 0.575.
    blend = std::clamp(0.5f + (blend - 0.5f) * weight, 0.0f, 1.0f);
    // Blends above 0.5 brighten and those below darken, while bases 0 and 1 stay put. Base 0.4
    // with blend 0.575 gives 0.46 - 0.024 = 0.436.
    const float result = std::clamp(2.0f * blend * base + (1.0f - 2.0f * blend) * base * base, 0.0f, 1.0f);
    out[c] = srgb_decode(result);
  }
  return out;
}

Rgb3f abpn_pixel(const WorkingRgb& image, std::size_t pixel) {
  return {image.data[pixel * 3], image.data[pixel * 3 + 1], image.data[pixel * 3 + 2]};
}

void abpn_store(WorkingRgb& image, std::size_t pixel, const Rgb3f& value) {
  std::copy(value.begin(), value.end(), image.data.begin() + static_cast<std::ptrdiff_t>(pixel * 3));
}

// The soft-light pass over every pixel with the layer scaled by the strength and then by weights(y, x);
// with a fade grid, the result is mixed towards the unclipped input by the fade's clamped value.
WorkingRgb abpn_blend_pixels(const WorkingRgb& image, const GrayLayer& layer, float strength, const FloatGrid& weights,
                             const FloatGrid* fade) {
  WorkingRgb out = image;
  // Taken from the image but also used to step between the layer's channels, so a layer of another
  // size would be read at the wrong places.
  const std::size_t planeSize = std::size_t{image.width} * image.height;
  // Rows write separate pixels of out and read only the inputs, so their order does not matter.
  grid_for_each_row(image.height, [&](std::size_t y) {
    for (std::size_t x = 0; x < image.width; ++x) {
      const std::size_t pixel = y * image.width + x;
      const Rgb3f linear = abpn_apply_matrix(prophoto_to_srgb_matrix(), abpn_pixel(image, pixel));
      Rgb3f smoothed = abpn_soft_light(linear, layer, pixel, planeSize, strength, weights.at(y, x));
      if (fade) {
        const float g = std::clamp(fade->at(y, x), 0.0f, 1.0f);
        // The mix is done on linear values. Where g is 0 the input returns, including values
        // outside 0..1 that the soft light clamps.
        for (std::size_t c = 0; c < 3; ++c) smoothed[c] = g * smoothed[c] + (1.0f - g) * linear[c];
      }
      abpn_store(out, pixel, abpn_apply_matrix(srgb_to_prophoto_matrix(), smoothed));
    }
  });
  return out;
}

}  // namespace

// Whole factors leave a side of 1024 or more between 1024 and 2047: 2047 keeps factor 1, while
// 3000 gets factor 2 and becomes 1500. The lower bound of 1 keeps the divisions below from
// dividing by zero.
AbpnDownscale abpn_downscale_factors(uint32_t width, uint32_t height) {
  AbpnDownscale out;
  out.factor_x = std::max<uint32_t>(1, width / 1024);
  out.factor_y = std::max<uint32_t>(1, height / 1024);
  out.width = std::max<uint32_t>(1, width / out.factor_x);
  out.height = std::max<uint32_t>(1, height / out.factor_y);
  return out;
}

// Needs a four-entry shape with positive rows and columns, and values that fill it. Channels are
// contiguous planes, resampled one by one, and their number is kept.
GrayLayer abpn_resample_layer(const GrayLayer& layer, uint32_t width, uint32_t height) {
  const auto channels = static_cast<std::size_t>(layer.shape[1]);
  const auto rows = static_cast<std::size_t>(layer.shape[2]);
  const auto cols = static_cast<std::size_t>(layer.shape[3]);
  GrayLayer out{{1, layer.shape[1], height, width}, std::vector<float>(channels * height * width)};
  for (std::size_t c = 0; c < channels; ++c)
    abpn_bilinear_plane(layer.values.data() + c * rows * cols, rows, cols, out.values.data() + c * height * width,
                        width, height);
  return out;
}

const FloatGrid& abpn_feather_map() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid; C++ makes this initialization thread-safe.
  static const FloatGrid map = [] {
    FloatGrid grid(kAbpnFeatherSide, kAbpnFeatherSide);
    for (std::size_t i = 0; i < kAbpnFeatherSide; ++i)
      for (std::size_t k = 0; k < kAbpnFeatherSide; ++k) grid.at(i, k) = std::min(abpn_feather_ramp(i), abpn_feather_ramp(k));
    return grid;
  }();
  return map;
}

FloatGrid roi_feather_mask(uint32_t width, uint32_t height) {
  FloatGrid out(height, width);
  // Returns before the sampler would divide by a zero side.
  if (out.empty()) return out;
  const FloatGrid& map = abpn_feather_map();
  // Stretching the map makes the border proportional: 20 of 500 samples is 4 % of a side, about 40
  // pixels at a width of 1000.
  abpn_bilinear_plane(map.values.data(), map.rows, map.cols, out.values.data(), width, height);
  return out;
}

WorkingRgb apply_abpn_face(const WorkingRgb& region, const GrayLayer& layer, float strength) {
  return abpn_blend_pixels(region, layer, strength, roi_feather_mask(region.width, region.height), nullptr);
}

std::expected<WorkingRgb, std::string> apply_abpn_face(const WorkingRgb& region, const GrayLayer& layer,
                                                       float strength, const FloatGrid& guard) {
  // The sizes must match because the product below runs over flat indices.
  if (guard.rows != region.height || guard.cols != region.width)
    return std::unexpected(std::string("feature guard 尺寸与 ROI 不一致"));
  FloatGrid weights = roi_feather_mask(region.width, region.height);
  // Either factor can switch the smoothing off: feather 0.5 with guard 0.4 leaves a weight of 0.2.
  for (std::size_t i = 0; i < weights.values.size(); ++i) weights.values[i] *= guard.values[i];
  return abpn_blend_pixels(region, layer, strength, weights, nullptr);
}

std::expected<WorkingRgb, std::string> apply_abpn_body(const WorkingRgb& image, const GrayLayer& layer,
                                                       const FloatGrid& bodyMask, float strength) {
  if (bodyMask.rows != image.height || bodyMask.cols != image.width)
    return std::unexpected(std::string("body_mask 尺寸与图不一致"));
  const FloatGrid feather = roi_feather_mask(image.width, image.height);
  // The feather is passed as the fade, not multiplied into the weights, so the border blends back
  // to the input's own linear values.
  return abpn_blend_pixels(image, layer, strength, bodyMask, &feather);
}

}  // namespace engine
