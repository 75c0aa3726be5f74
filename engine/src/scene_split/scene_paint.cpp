/*
 * Replaces the subject or the background of a photo with a flat mean colour, guided by a saliency
 * mask of the photo's size. The mask is widened or narrowed by a square window, a fill colour is
 * averaged from the part that stays, and each pixel is blended towards that colour by its mask
 * weight. The fill must be computed before the painting, which overwrites the pixels it is
 * averaged from. Masks and pixels are both stored row by row, so one index addresses both.
 */
#include "scene_split/scene_paint.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr RgbColour kGrey{128, 128, 128};
// Both values are lower limits on the pixel count; "at most" and "at least" refer to the mask
// comparison. With fewer pixels there is no mean, and the caller falls back to another colour.
constexpr size_t kMinPixelsAtMost = 50;
constexpr size_t kMinPixelsAtLeast = 80;

// The clamp comes before the cast because converting an out-of-range double to uint8_t is
// undefined.
uint8_t rounded_channel(double value) { return static_cast<uint8_t>(std::min(std::max(std::round(value), 0.0), 255.0)); }

// Mean colour of the pixels `take(x, y)` selects; none when fewer than `minimum` are taken. A template, not a
// std::function: it is called for every pixel of the photo.
template <class Take>
std::optional<RgbColour> mean_colour_of(const Rgb8Image& photo, size_t minimum, const Take& take) {
  // 64 bits, because a 32-bit sum could overflow beyond about 16.8 million bright pixels.
  std::array<uint64_t, 3> sum{};
  size_t count = 0;
  for (uint32_t y = 0; y < photo.height; ++y) {
    for (uint32_t x = 0; x < photo.width; ++x) {
      if (!take(x, y)) continue;
      const size_t at = (static_cast<size_t>(y) * photo.width + x) * 3;
      for (size_t c = 0; c < 3; ++c) sum[c] += photo.pixels[at + c];
      ++count;
    }
  }
  // The limit is at least 1, so the division below never sees a zero count, even for an empty
  // photo.
  if (count < std::max<size_t>(minimum, 1)) return std::nullopt;
  RgbColour mean{};
  for (size_t c = 0; c < 3; ++c) mean[c] = rounded_channel(static_cast<double>(sum[c]) / static_cast<double>(count));
  return mean;
}

RgbColour border_band_colour(const Rgb8Image& photo) {
  // The band is 4% of the side, or 2 pixels when that gives less than 3: 1000 gives 40, 60 gives
  // 2. It is never wider than the side itself.
  auto band = [](uint32_t side) {
    const uint32_t b = side / 25 >= 3 ? side / 25 : 2;
    return std::min(b, side);
  };
  const uint32_t bh = band(photo.height);
  const uint32_t bw = band(photo.width);
  const auto mean = mean_colour_of(photo, 1, [&](uint32_t x, uint32_t y) {
    return y < bh || y + bh >= photo.height || x < bw || x + bw >= photo.width;
  });
  return mean.value_or(kGrey);
}

// Averages the middle half of each side: for a width of 1000, columns 250 to 749. A side below 4
// has a zero margin and is used whole.
RgbColour centre_box_colour(const Rgb8Image& photo) {
  const uint32_t qh = photo.height / 4;
  const uint32_t qw = photo.width / 4;
  const auto mean = mean_colour_of(photo, 1, [&](uint32_t x, uint32_t y) {
    return y >= qh && y < photo.height - qh && x >= qw && x < photo.width - qw;
  });
  return mean.value_or(kGrey);
}

// A separable running extreme: rows first, then columns. `pick(a, b)` keeps one of two values; it is called
// 2r times for every pixel of the mask, so it is a template, not a std::function.
template <class Pick>
SceneMask window_extreme(const SceneMask& mask, uint32_t r, const Pick& pick) {
  const uint32_t w = mask.width;
  const uint32_t h = mask.height;
  // The extreme of a square equals the extreme of its rows' extremes, so two passes suffice: at r
  // = 10, up to 40 picks per pixel instead of 440.
  SceneMask rows{w, h, std::vector<float>(mask.values.size())};
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      // Unsigned subtraction would wrap near the left edge, hence the test. `w - 1` needs a
      // non-empty mask, which the callers check first.
      const uint32_t from = x >= r ? x - r : 0;
      const uint32_t to = std::min(w - 1, x + r);
      float value = mask.values[static_cast<size_t>(y) * w + from];
      for (uint32_t i = from + 1; i <= to; ++i) value = pick(value, mask.values[static_cast<size_t>(y) * w + i]);
      rows.values[static_cast<size_t>(y) * w + x] = value;
    }
  }
  SceneMask out{w, h, std::vector<float>(mask.values.size())};
  for (uint32_t y = 0; y < h; ++y) {
    const uint32_t from = y >= r ? y - r : 0;
    const uint32_t to = std::min(h - 1, y + r);
    for (uint32_t x = 0; x < w; ++x) {
      float value = rows.values[static_cast<size_t>(from) * w + x];
      for (uint32_t i = from + 1; i <= to; ++i) value = pick(value, rows.values[static_cast<size_t>(i) * w + x]);
      out.values[static_cast<size_t>(y) * w + x] = value;
    }
  }
  return out;
}

// Weights up to keep_at_most leave the pixel alone, and those from fill_at_least replace it.
// blend_span must be the distance between the two, so that the blend reaches 1 without a jump.
struct PaintRule {
  float keep_at_most;
  float fill_at_least;
  float blend_span;
};

void apply_paint(Rgb8Image& photo, const SceneMask& weight, const PaintRule& rule, RgbColour fill) {
  for (size_t i = 0; i < weight.values.size(); ++i) {
    const float v = weight.values[i];
    if (v <= rule.keep_at_most) continue;
    // With the background rule, a weight of 0.42 gives (0.42 - 0.32) / 0.20 = 0.5, so a channel of
    // 200 with fill 100 becomes 150.
    const float t = v >= rule.fill_at_least ? 1.0f : (v - rule.keep_at_most) / rule.blend_span;
    for (size_t c = 0; c < 3; ++c) {
      uint8_t& pixel = photo.pixels[i * 3 + c];
      pixel = rounded_channel(t * static_cast<float>(fill[c]) + (1.0f - t) * static_cast<float>(pixel));
    }
  }
}

}  // namespace

SceneMask resize_mask_nearest(std::span<const float> map, uint32_t b, uint32_t c, uint32_t w, uint32_t h) {
  SceneMask out{w, h, std::vector<float>(static_cast<size_t>(w) * h, 0.0f)};
  if (b == 0 || c == 0 || map.size() < static_cast<size_t>(b) * c) return out;
  for (uint32_t y = 0; y < h; ++y) {
    // The half offset samples at pixel centres: from 2 cells to 4 pixels, pixel 1 gives 0.75 and
    // takes cell 0, pixel 2 gives 1.25 and takes cell 1. Here b counts the map's columns and c its
    // rows.
    const auto row = std::min(static_cast<uint32_t>((static_cast<double>(y) + 0.5) / h * c), c - 1);
    for (uint32_t x = 0; x < w; ++x) {
      const auto column = std::min(static_cast<uint32_t>((static_cast<double>(x) + 0.5) / w * b), b - 1);
      const float value = map[static_cast<size_t>(row) * b + column];
      // NaN is tested separately because it would pass through this min and max unchanged.
      out.values[static_cast<size_t>(y) * w + x] = std::isnan(value) ? 0.0f : std::min(std::max(value, 0.0f), 1.0f);
    }
  }
  return out;
}

SceneMask dilate_saliency_mask(const SceneMask& mask, uint32_t r) {
  if (mask.values.empty()) return mask;
  return window_extreme(mask, r, [](float a, float b) { return std::max(a, b); });
}

SceneMask erode_saliency_mask(const SceneMask& mask, uint32_t r) {
  if (mask.values.empty()) return mask;
  return window_extreme(mask, r, [](float a, float b) { return std::min(a, b); });
}

uint32_t saliency_window_radius(uint32_t width, uint32_t height) {
  // A long side of 1280 gives 160, then 6; one of 4000 gives 20, which is capped at 10.
  const uint32_t a = std::max(width, height) / 8 / 25;
  return a < 5 ? 4 : std::min<uint32_t>(a, 10);
}

std::optional<RgbColour> mean_colour_where_mask_at_most(const Rgb8Image& photo, const SceneMask& mask, float threshold) {
  return mean_colour_of(photo, kMinPixelsAtMost, [&](uint32_t x, uint32_t y) {
    return mask.values[static_cast<size_t>(y) * photo.width + x] <= threshold;
  });
}

std::optional<RgbColour> mean_colour_where_mask_at_least(const Rgb8Image& photo, const SceneMask& mask, float threshold) {
  return mean_colour_of(photo, kMinPixelsAtLeast, [&](uint32_t x, uint32_t y) {
    return mask.values[static_cast<size_t>(y) * photo.width + x] >= threshold;
  });
}

void paint_by_saliency(Rgb8Image& photo, const SceneMask& saliency, ScenePaintMode mode) {
  const uint32_t r = saliency_window_radius(photo.width, photo.height);
  if (mode == ScenePaintMode::background) {
    // Widening the salient area also paints the subject's rim. The fill is still chosen by the
    // original mask, first with a strict limit, then a looser one, then from the photo's border.
    const SceneMask dilated = dilate_saliency_mask(saliency, r);
    RgbColour fill = mean_colour_where_mask_at_most(photo, saliency, 0.4f)
                         .or_else([&] { return mean_colour_where_mask_at_most(photo, saliency, 0.55f); })
                         .value_or(border_band_colour(photo));
    apply_paint(photo, dilated, {0.32f, 0.52f, 0.52f - 0.32f}, fill);
    return;
  }
  // Erosion keeps rim pixels, which may mix with the background, out of the subject's mean colour.
  const SceneMask eroded = erode_saliency_mask(saliency, r);
  SceneMask inverse = saliency;
  for (float& value : inverse.values) value = 1.0f - value;
  // Widening the inverse cuts into the subject's edge: a pixel stays untouched only where saliency
  // is about 0.6 or more across its whole window.
  const SceneMask widened = dilate_saliency_mask(inverse, r);
  RgbColour fill = mean_colour_where_mask_at_least(photo, eroded, 0.52f)
                       .or_else([&] { return mean_colour_where_mask_at_least(photo, saliency, 0.45f); })
                       .value_or(centre_box_colour(photo));
  apply_paint(photo, widened, {0.4f, 0.62f, 0.22f}, fill);
}

}  // namespace engine
