/*
 * Places a cut-out subject on a transparent, solid or gradient background and turns the result
 * into 8-bit pixels. compose_rgba resolves the background first: if it is transparent the subject
 * is merely moved or copied, otherwise compose_on_background fills a float buffer, blends the
 * subject into it and quantises. Colours in that buffer are floats with 1 as full intensity, so
 * the blended picture is rounded once, at the end. The cut-out and the buffer must have the same
 * size, because both are addressed by the same pixel index. Cropping is a separate step that the
 * composing functions do not call.
 */
#include "portrait_matting/composition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>


#include "portrait_matting/bilinear_taps.h"
#include "image/grid_parallel.h"

namespace engine {
namespace {

// Multiplied in uint32_t, where products wrap modulo 2^32; the noise relies on that wrapping.
constexpr uint32_t kRowStep = 198491317;
// Both amplitudes are added to the gradient position t, not to the colour, so the visible noise
// grows with the distance between the two colours.
constexpr float kLinearNoise = 0.011764706f;  // 3 / 255
constexpr float kRadialNoise = 0.031372551f;  // 8 / 255

// The sRGB transfer curve and its inverse, for values in 0 to 1: 0.5 in sRGB is about 0.214 in
// linear light.
float srgb_to_linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float linear_to_srgb(float v) { return v < 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f; }

// Per channel, the first colour at t = 0, the second at t = 1, mixed in linear light.
struct GradientColours {
  std::array<float, 3> first{};
  std::array<float, 3> second{};

  GradientColours(Colour a, Colour b) {
    for (size_t c = 0; c < 3; ++c) {
      first[c] = srgb_to_linear(a[c] / 255.0f);
      second[c] = srgb_to_linear(b[c] / 255.0f);
    }
  }
  // Noise can push t slightly outside 0 to 1, hence the first clamp. Halfway from black to white
  // gives linear 0.5, which is about 0.735 in sRGB or byte 188, not 128.
  void write(float t, float* out) const {
    const float s = std::min(std::max(t, 0.0f), 1.0f);
    for (size_t c = 0; c < 3; ++c) {
      out[c] = std::min(std::max(linear_to_srgb(first[c] + (second[c] - first[c]) * s), 0.0f), 1.0f);
    }
  }
};

// A value in −1..1 from the 16 bits above the lowest 8 of v × (v + 1).
float hash_noise(uint32_t v) {
  // The product may wrap. For v = 1000 it is 1001000, the shift leaves 3910, and the result is
  // about -0.881. Dividing by 32767.5 maps 0 to -1 and 65535 to 1.
  const uint32_t product = v * (v + 1);
  return static_cast<float>((product >> 8) & 0xFFFF) / 32767.5f - 1.0f;
}

// Casting a double outside the range of uint32_t is undefined, so the ends are handled first. The
// negated test also sends NaN to 0.
uint32_t saturating_u32(double value) {
  if (!(value > 0)) return 0;
  return value >= 4294967295.0 ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(value);
}

// Depends on the pixel position alone, so the noise is repeatable and does not depend on the order
// in which rows are processed. Pixel (0, 0) gives a = 25643 and b = 25607.
uint32_t radial_hash(uint32_t x, uint32_t y) {
  const double cx = x + 0.5;
  const double cy = y + 0.5;
  const uint32_t a = saturating_u32(std::floor((cx * 0.31415927 + cy * 0.0271828 + 100.0) * 256.0));
  const uint32_t b = saturating_u32(std::floor((cx * 0.018281 + cy * 0.04159265 + 100.0) * 256.0));
  return a + b * kRowStep;
}


uint8_t rounded_byte(float value) { return static_cast<uint8_t>(std::min(std::max(std::round(value), 0.0f), 255.0f)); }

bool all_given(const std::optional<uint8_t>& r, const std::optional<uint8_t>& g, const std::optional<uint8_t>& b) {
  return r && g && b;
}

// Ordinary alpha blending, except that at soft edges a share e of the background is mixed into the
// subject's colour. With a = 0.5, e is 0.1625, so a black subject on white gives 0.581 instead of
// 0.5. At a = 1 the subject is untouched, at a = 0 the background is. Subject colours must not be
// premultiplied.
void blend_pixel(float* background, const std::array<float, 4>& subject) {
  const float a = subject[3];
  const float e = std::min(std::max(0.65f * (1.0f - a) * (1.0f - a), 0.0f), 1.0f);
  for (size_t c = 0; c < 3; ++c) {
    const float b = background[c];
    background[c] = b * (1.0f - a) + (e * b + (1.0f - e) * subject[c]) * a;
  }
}

// The source position of output pixel (x, y), or none outside the cut-out.
struct SourceMap {
  float width, height, offset_x, offset_y, scale;
  std::optional<std::pair<float, float>> at(uint32_t x, uint32_t y) const {
    // Runs the placement backwards: undo the offset, then the scaling about the centre. With width
    // 100, offset 10 and scale 2, output x = 60 reads source x = 50.
    const float sy = (static_cast<float>(y) - (offset_y + height / 2)) / scale + height / 2;
    const float sx = (static_cast<float>(x) - (offset_x + width / 2)) / scale + width / 2;
    // Written as negated range tests so that NaN also counts as outside.
    if (!(sy >= 0 && sy < height) || !(sx >= 0 && sx < width)) return std::nullopt;
    return std::pair{sx, sy};
  }
};

SourceMap source_map(const Rgba8Image& cutout, const Placement& placement) {
  // The lower limit keeps the division in `at` away from zero for a Placement that did not pass
  // through resolve_placement.
  return {static_cast<float>(cutout.width), static_cast<float>(cutout.height), placement.offset_x, placement.offset_y,
          std::max(placement.scale, 0.000001f)};
}

// Calls per_sample with a pixel index, which the callback multiplies by its own channel count.
// Pixels outside the cut-out or with zero alpha are skipped, so the destination keeps what it held
// there.
template <class PerSample>
void for_each_placed_sample(const Rgba8Image& cutout, const Placement& placement, PerSample&& per_sample) {
  const SourceMap map = source_map(cutout, placement);
  grid_for_each_row(cutout.height, [&](uint32_t y) {
    for (uint32_t x = 0; x < cutout.width; ++x) {
      const auto source = map.at(x, y);
      if (!source) continue;
      const auto sample = sample_rgba_bilinear(cutout, source->first, source->second);
      if (sample[3] <= 0) continue;
      per_sample(size_t{y} * cutout.width + x, sample);
    }
  });
}

struct CropBox {
  uint32_t x = 0, y = 0, w = 0, h = 0;
};

// No box means no crop. That is the answer when a field is missing, a size is zero or negative, or
// the image is empty; the last case also keeps size - 1 below from wrapping.
std::optional<CropBox> crop_box(const bridge::CropRect& crop, uint32_t width, uint32_t height) {
  if (!crop.x || !crop.y || !crop.w || !crop.h || width == 0 || height == 0) return std::nullopt;
  if (*crop.w <= 0 || *crop.h <= 0) return std::nullopt;
  // The start is held inside the image so that at least one pixel of room remains for the extent.
  // In an image 100 wide, x = 95.4 and w = 20 become x = 95 and w = 5. NaN is replaced before the
  // cast, which would be undefined for it.
  auto start = [](float value, uint32_t size) {
    const double v = std::isnan(value) ? 0.0 : std::round(static_cast<double>(value));
    return static_cast<uint32_t>(std::min(std::max(v, 0.0), static_cast<double>(size - 1)));
  };
  auto extent = [](float value, uint32_t room) {
    const double v = std::isnan(value) ? 1.0 : std::round(static_cast<double>(value));
    return static_cast<uint32_t>(std::min(std::max(v, 1.0), static_cast<double>(room)));
  };
  CropBox box;
  box.x = start(*crop.x, width);
  box.y = start(*crop.y, height);
  box.w = extent(*crop.w, width - box.x);
  box.h = extent(*crop.h, height - box.y);
  return box;
}

std::vector<uint8_t> crop_pixels(const std::vector<uint8_t>& pixels, uint32_t width, size_t channels,
                                 const CropBox& box) {
  std::vector<uint8_t> out(size_t{box.w} * box.h * channels);
  for (uint32_t y = 0; y < box.h; ++y) {
    // The index is computed in size_t because a 32-bit product could overflow on large images.
    const auto from = pixels.begin() + static_cast<std::ptrdiff_t>(((size_t{box.y} + y) * width + box.x) * channels);
    std::copy_n(from, size_t{box.w} * channels, out.begin() + static_cast<std::ptrdiff_t>(size_t{y} * box.w * channels));
  }
  return out;
}

// `background` must have been resolved from `values`: the optionals are dereferenced without a
// test, relying on resolve_background to choose a gradient kind only when its parameters are
// present.
BackgroundBuffer filled_background(uint32_t width, uint32_t height, const ResolvedBackground& background,
                                   const bridge::MattingBackground& values) {
  BackgroundBuffer buffer{width, height, std::vector<float>(size_t{width} * height * 3)};
  switch (background.kind) {
    case BackgroundKind::radial:
      fill_radial_gradient(buffer, background.first, background.second, *values.gradient_center_x,
                           *values.gradient_center_y, *values.gradient_radius);
      break;
    case BackgroundKind::linear:
      fill_linear_gradient(buffer, background.first, background.second, *values.gradient_linear_angle);
      break;
    default:
      grid_for_each_row(height, [&](uint32_t y) {
        // Each row starts at a multiple of 3, so i % 3 is the channel.
        for (size_t i = size_t{y} * width * 3; i < (size_t{y} + 1) * width * 3; ++i) {
          buffer.rgb[i] = background.first[i % 3] / 255.0f;
        }
      });
  }
  return buffer;
}

}  // namespace

// A colour counts only if all three channels are given. Without a first colour, white_default
// decides between white and returning at once with the default kind.
ResolvedBackground resolve_background(const bridge::MattingBackground& bg, bool white_default) {
  ResolvedBackground out;
  const bool has_first = all_given(bg.r, bg.g, bg.b);
  if (!has_first && !white_default) return out;
  out.first = has_first ? Colour{*bg.r, *bg.g, *bg.b} : Colour{255, 255, 255};
  const bool has_second = all_given(bg.r2, bg.g2, bg.b2);
  if (has_second) out.second = Colour{*bg.r2, *bg.g2, *bg.b2};
  // A linear angle takes precedence when radial parameters are given too. Without a complete
  // second colour the gradient settings are ignored and the result is solid.
  if (has_second && bg.gradient_center_x && bg.gradient_center_y && bg.gradient_radius && !bg.gradient_linear_angle) {
    out.kind = BackgroundKind::radial;
  } else if (has_second && bg.gradient_linear_angle) {
    out.kind = BackgroundKind::linear;
  } else {
    out.kind = BackgroundKind::solid;
  }
  return out;
}

Placement resolve_placement(const bridge::SubjectPlacement& placement) {
  Placement out;
  out.offset_x = placement.offset_x.value_or(0.0f);
  out.offset_y = placement.offset_y.value_or(0.0f);
  out.scale = std::min(std::max(placement.scale.value_or(1.0f), 0.05f), 4.0f);
  // Offsets and scale within 0.0001 of doing nothing count as inactive, which lets callers skip
  // resampling and keep the pixels sharp.
  out.active = !(std::abs(out.offset_x) < 0.0001f && std::abs(out.offset_y) < 0.0001f &&
                 std::abs(out.scale - 1.0f) < 0.0001f);
  return out;
}

void fill_linear_gradient(BackgroundBuffer& buffer, Colour first, Colour second, float angle_degrees) {
  const GradientColours colours(first, second);
  const double radians = static_cast<double>(angle_degrees) * std::numbers::pi / 180.0;
  const float s = static_cast<float>(std::sin(radians));
  const float c = static_cast<float>(std::cos(radians));
  // The projections of the four corners of the unit square; their least and greatest values
  // stretch t over exactly 0 to 1 before noise. At 0 degrees t = 1 - v, so the second colour is at
  // the top; at 90 degrees t = u, so it is at the right.
  const std::array<float, 4> corners = {0.0f, s, -c, s - c};
  const float low = *std::ranges::min_element(corners);
  const float high = *std::ranges::max_element(corners);
  const float range = std::abs(high - low) < 0.000001f ? 1.0f : high - low;
  grid_for_each_row(buffer.height, [&](uint32_t y) {
    const uint32_t row_start = 1 + y * kRowStep;
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(buffer.height);
    for (uint32_t x = 0; x < buffer.width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(buffer.width);
      const uint32_t k = row_start + x;
      const float t = (u * s - v * c - low) / range + hash_noise(k - 1) * kLinearNoise;
      colours.write(t, buffer.rgb.data() + (size_t{y} * buffer.width + x) * 3);
    }
  });
}

void fill_radial_gradient(BackgroundBuffer& buffer, Colour first, Colour second, float centre_x, float centre_y,
                          float radius) {
  const GradientColours colours(first, second);
  // Distances are measured in fractions of width and height, so rings are ellipses unless the
  // image is square: in 200 × 100, radius 0.5 reaches 100 pixels sideways and 50 up or down. A
  // radius that is not positive becomes 1.
  const float r = radius > 0 ? radius : 1.0f;
  grid_for_each_row(buffer.height, [&](uint32_t y) {
    const float dv = (static_cast<float>(y) + 0.5f) / static_cast<float>(buffer.height) - centre_y;
    for (uint32_t x = 0; x < buffer.width; ++x) {
      const float du = (static_cast<float>(x) + 0.5f) / static_cast<float>(buffer.width) - centre_x;
      const float t = std::sqrt(du * du + dv * dv) / r + hash_noise(radial_hash(x, y)) * kRadialNoise;
      colours.write(t, buffer.rgb.data() + (size_t{y} * buffer.width + x) * 3);
    }
  });
}

void composite_over_background(const Rgba8Image& cutout, BackgroundBuffer& buffer) {
  grid_for_each_row(cutout.height, [&](uint32_t y) {
    for (size_t i = size_t{y} * cutout.width; i < (size_t{y} + 1) * cutout.width; ++i) {
      const uint8_t* p = cutout.pixels.data() + i * 4;
      blend_pixel(buffer.rgb.data() + i * 3, {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f});
    }
  });
}

void composite_transformed_over_background(const Rgba8Image& cutout, BackgroundBuffer& buffer,
                                           const Placement& placement) {
  for_each_placed_sample(cutout, placement, [&](size_t i, const std::array<float, 4>& sample) {
    blend_pixel(buffer.rgb.data() + i * 3, sample);
  });
}

// Plain loops, not grid_for_each_row: each pixel needs the errors left by its left neighbour and
// by the row above.
Rgb8Image quantize_floyd_steinberg(const BackgroundBuffer& buffer) {
  const uint32_t w = buffer.width;
  Rgb8Image out{w, buffer.height, std::vector<uint8_t>(size_t{w} * buffer.height * 3)};
  // Carried errors of this row and the next, with a spare pixel at either end.
  std::vector<float> here((size_t{w} + 2) * 3, 0.0f);
  std::vector<float> below((size_t{w} + 2) * 3, 0.0f);
  for (uint32_t y = 0; y < buffer.height; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      for (size_t c = 0; c < 3; ++c) {
        const size_t i = (size_t{y} * w + x) * 3 + c;
        const size_t e = (size_t{x} + 1) * 3 + c;
        const float wanted = buffer.rgb[i] * 255.0f + here[e];
        const uint8_t written = rounded_byte(wanted);
        out.pixels[i] = written;
        // A wanted 100.4 is written as 100 and leaves 0.4: 0.175 goes right, 0.075 below left,
        // 0.125 below and 0.025 below right. Shares that would cross the side edges are dropped.
        const float error = wanted - written;
        if (x + 1 < w) here[e + 3] += error * 7.0f / 16.0f;
        if (x > 0) below[e - 3] += error * 3.0f / 16.0f;
        below[e] += error * 5.0f / 16.0f;
        if (x + 1 < w) below[e + 3] += error * 1.0f / 16.0f;
      }
    }
    // The errors gathered for the next row become current, and the used row is cleared before it
    // collects new ones.
    std::swap(here, below);
    std::ranges::fill(below, 0.0f);
  }
  return out;
}

Rgb8Image quantize_with_noise(const BackgroundBuffer& buffer) {
  Rgb8Image out{buffer.width, buffer.height, std::vector<uint8_t>(size_t{buffer.width} * buffer.height * 3)};
  grid_for_each_row(buffer.height, [&](uint32_t y) {
    for (uint32_t x = 0; x < buffer.width; ++x) {
      const uint32_t h = radial_hash(x, y);
      // Shifting the hash per channel gives each its own noise, at most half a level up or down.
      // No pixel depends on another, so rows can be handled separately.
      const std::array<float, 3> noise = {hash_noise(h), hash_noise(h + 40503), hash_noise(h + 20860)};
      const size_t i = (size_t{y} * buffer.width + x) * 3;
      for (size_t c = 0; c < 3; ++c) out.pixels[i + c] = rounded_byte(buffer.rgb[i + c] * 255.0f + noise[c] * 0.5f);
    }
  });
  return out;
}

std::array<float, 4> sample_rgba_bilinear(const Rgba8Image& image, float x, float y) {
  if (image.width == 0 || image.height == 0) return {};
  // bilinear_taps needs coordinates inside the grid. Samples beyond the last pixel centre, such as
  // x = 99.5 in a width of 100, repeat the edge pixel.
  const float cx = std::min(std::max(x, 0.0f), static_cast<float>(image.width - 1));
  const float cy = std::min(std::max(y, 0.0f), static_cast<float>(image.height - 1));
  const BilinearTaps t = bilinear_taps(cx, cy, image.width, image.height);
  auto at = [&](uint32_t px, uint32_t py, size_t c) {
    return static_cast<float>(image.pixels[(size_t{py} * image.width + px) * 4 + c]);
  };
  std::array<float, 4> out{};
  for (size_t c = 0; c < 4; ++c) {
    const float top = at(t.x0, t.y0, c) * (1 - t.fx) + at(t.x1, t.y0, c) * t.fx;
    const float bottom = at(t.x0, t.y1, c) * (1 - t.fx) + at(t.x1, t.y1, c) * t.fx;
    out[c] = (top * (1 - t.fy) + bottom * t.fy) / 255.0f;
  }
  return out;
}

// The canvas keeps its size: what moves beyond the edge is lost, and uncovered pixels stay zero
// and so fully transparent.
Rgba8Image transform_subject(const Rgba8Image& cutout, const Placement& placement) {
  Rgba8Image out{cutout.width, cutout.height, std::vector<uint8_t>(cutout.pixels.size(), 0)};
  for_each_placed_sample(cutout, placement, [&](size_t i, const std::array<float, 4>& sample) {
    for (size_t c = 0; c < 4; ++c) out.pixels[i * 4 + c] = rounded_byte(sample[c] * 255.0f);
  });
  return out;
}

Rgb8Image crop_to_params(Rgb8Image image, const bridge::CropRect& crop) {
  const auto box = crop_box(crop, image.width, image.height);
  // The image is taken by value, so returning it uncropped moves the pixels instead of copying
  // them.
  if (!box) return image;
  return Rgb8Image{box->w, box->h, crop_pixels(image.pixels, image.width, 3, *box)};
}

Rgba8Image crop_to_params(Rgba8Image image, const bridge::CropRect& crop) {
  const auto box = crop_box(crop, image.width, image.height);
  if (!box) return image;
  return Rgba8Image{box->w, box->h, crop_pixels(image.pixels, image.width, 4, *box)};
}

Rgb8Image compose_on_background(const Rgba8Image& cutout, const ResolvedBackground& background,
                                const CompositionParams& params) {
  BackgroundBuffer buffer = filled_background(cutout.width, cutout.height, background, params.background);
  const Placement placement = resolve_placement(params.placement);
  if (placement.active) {
    composite_transformed_over_background(cutout, buffer, placement);
  } else {
    composite_over_background(cutout, buffer);
  }
  // A radial gradient is rounded with hash noise, other backgrounds with error diffusion.
  return background.kind == BackgroundKind::radial ? quantize_with_noise(buffer) : quantize_floyd_steinberg(buffer);
}

Rgba8Image compose_rgba(const Rgba8Image& cutout, const CompositionParams& params) {
  const ResolvedBackground background = resolve_background(params.background, false);
  if (background.kind == BackgroundKind::transparent) {
    const Placement placement = resolve_placement(params.placement);
    return placement.active ? transform_subject(cutout, placement) : cutout;
  }
  const Rgb8Image rgb = compose_on_background(cutout, background, params);
  // Filling with 255 makes the result opaque; the copy below overwrites just the three colour
  // bytes of each pixel.
  Rgba8Image out{rgb.width, rgb.height, std::vector<uint8_t>(size_t{rgb.width} * rgb.height * 4, 255)};
  for (size_t i = 0; i < size_t{rgb.width} * rgb.height; ++i) std::copy_n(&rgb.pixels[i * 3], 3, &out.pixels[i * 4]);
  return out;
}

std::vector<uint8_t> build_preview_bytes(const Rgba8Image& cutout, const CompositionParams& params) {
  const Rgba8Image composed = compose_rgba(cutout, params);
  // An 8-byte header, width then height as little-endian 32-bit numbers, followed by the RGBA
  // rows. A width of 640 is written as 128, 2, 0, 0.
  std::vector<uint8_t> bytes(8 + composed.pixels.size());
  for (size_t i = 0; i < 4; ++i) {
    bytes[i] = static_cast<uint8_t>(composed.width >> (8 * i));
    bytes[4 + i] = static_cast<uint8_t>(composed.height >> (8 * i));
  }
  std::ranges::copy(composed.pixels, bytes.begin() + 8);
  return bytes;
}

}  // namespace engine
