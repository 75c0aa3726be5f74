/*
 * Applies a crop record to a picture held as packed rows of three bytes per pixel.
 * apply_export_geometry is the entry: it cleans the record with trusted_crop, returns early when
 * nothing would change, then passes the picture through flips, quarter turns, fine rotation and
 * crop, each stage building a new picture from the last. The order matters because the crop
 * fractions refer to the turned picture. The other public functions can be called alone, but they
 * do not run trusted_crop themselves.
 */
#include "portrait_retouching/orchestration/export_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

namespace engine {
namespace {

// Widening y before the multiplication keeps the sum from wrapping at 32 bits. In a picture 4
// wide, pixel (1, 2) starts at (2 * 4 + 1) * 3 = 27.
std::size_t geometry_pixel_offset(const Rgb8Image& image, uint32_t x, uint32_t y) {
  return (std::size_t{y} * image.width + x) * 3;
}

Rgb8Image blank_rgb8(uint32_t width, uint32_t height) {
  return Rgb8Image{width, height, std::vector<uint8_t>(std::size_t{width} * height * 3, 0)};
}

void copy_geometry_pixel(const Rgb8Image& from, uint32_t fx, uint32_t fy, Rgb8Image& to, uint32_t tx, uint32_t ty) {
  const std::size_t source = geometry_pixel_offset(from, fx, fy);
  const std::size_t target = geometry_pixel_offset(to, tx, ty);
  for (std::size_t c = 0; c < 3; ++c) to.pixels[target + c] = from.pixels[source + c];
}

uint8_t bilinear_geometry_channel(const Rgb8Image& image, double sx, double sy, std::size_t channel) {
  const auto x0 = static_cast<uint32_t>(std::floor(sx));
  const auto y0 = static_cast<uint32_t>(std::floor(sy));
  const double fx = sx - x0;
  const double fy = sy - y0;
  const auto at = [&](uint32_t x, uint32_t y) {
    return static_cast<double>(image.pixels[geometry_pixel_offset(image, x, y) + channel]);
  };
  const double top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
  const double bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
  const double value = std::round(top * (1 - fy) + bottom * fy);
  return static_cast<uint8_t>(std::min(255.0, std::max(0.0, value)));
}

// A fraction times a side, rounded half away from zero and held inside lo..hi (NaN already excluded).
uint32_t rounded_crop_value(double fraction, uint32_t side, double lo, double hi) {
  const double value = std::round(fraction * side);
  // The clamp comes before the cast, since converting a negative or too large double to uint32_t
  // is undefined.
  return static_cast<uint32_t>(std::min(hi, std::max(lo, value)));
}

bool rect_is_finite(const ExportCrop& c) {
  return std::isfinite(c.left) && std::isfinite(c.top) && std::isfinite(c.right) && std::isfinite(c.bottom);
}

bool crop_is_full_frame(const ExportCrop& c) { return c.left == 0 && c.top == 0 && c.right == 1 && c.bottom == 1; }

}  // namespace

ExportCrop trusted_crop(ExportCrop crop) {
  // One bad edge discards all four, as the remaining edges no longer describe a rectangle. Finite
  // values outside 0..1 pass through here and are held in range by crop_fractions.
  if (!rect_is_finite(crop)) {
    crop.left = 0;
    crop.top = 0;
    crop.right = 1;
    crop.bottom = 1;
  }
  if (!std::isfinite(crop.angle)) crop.angle = 0;
  return crop;
}

bool is_identity_geometry(const ExportCrop& crop) {
  return !crop.flip_h && !crop.flip_v && crop.rotation90 == 0 && crop.angle == 0 && crop_is_full_frame(crop);
}

Rgb8Image flip_horizontal(const Rgb8Image& image) {
  Rgb8Image out = blank_rgb8(image.width, image.height);
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x) copy_geometry_pixel(image, x, y, out, image.width - 1 - x, y);
  return out;
}

Rgb8Image flip_vertical(const Rgb8Image& image) {
  Rgb8Image out = blank_rgb8(image.width, image.height);
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x) copy_geometry_pixel(image, x, y, out, x, image.height - 1 - y);
  return out;
}

// Source pixel (x, y) lands at (height - 1 - y, x). A 3 by 2 picture becomes 2 by 3, and its top
// left pixel moves to the top right, (1, 0).
Rgb8Image rotate_quarter_clockwise(const Rgb8Image& image) {
  Rgb8Image out = blank_rgb8(image.height, image.width);
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x) copy_geometry_pixel(image, x, y, out, image.height - 1 - y, x);
  return out;
}

Rgb8Image rotate_fine(const Rgb8Image& image, double degrees) {
  Rgb8Image out = blank_rgb8(image.width, image.height);
  // The loop walks over output pixels and asks where each came from, so it turns backwards, hence
  // the minus sign. A positive angle turns the picture clockwise on screen, with y pointing down.
  // Going from source to output instead would leave holes.
  const double theta = -degrees * std::numbers::pi / 180.0;
  const double cos_t = std::cos(theta);
  const double sin_t = std::sin(theta);
  const double cx = image.width / 2.0;
  const double cy = image.height / 2.0;
  const double max_x = static_cast<double>(image.width) - 1;
  const double max_y = static_cast<double>(image.height) - 1;
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      const double dx = x - cx;
      const double dy = y - cy;
      const double sx = cx + dx * cos_t - dy * sin_t;
      const double sy = cy + dx * sin_t + dy * cos_t;
      // The strict upper bounds leave room for the right and lower neighbours of the bilinear
      // sample. Written as a negated test, it also skips NaN positions; skipped pixels stay zero
      // from blank_rgb8.
      if (!(sx >= 0 && sx < max_x && sy >= 0 && sy < max_y)) continue;
      const std::size_t target = geometry_pixel_offset(out, x, y);
      for (std::size_t c = 0; c < 3; ++c) out.pixels[target + c] = bilinear_geometry_channel(image, sx, sy, c);
    }
  }
  return out;
}

Rgb8Image crop_fractions(const Rgb8Image& image, double left, double top, double right, double bottom) {
  const uint32_t x0 = rounded_crop_value(left, image.width, 0, image.width - 1.0);
  const uint32_t y0 = rounded_crop_value(top, image.height, 0, image.height - 1.0);
  // The width is rounded on its own and then limited to what remains right of x0. For a side of 5
  // with left 0.5 and right 1, x0 is round(2.5) = 3 and the width also rounds to 3, but is cut to
  // 2. Reversed edges give a negative value, which becomes 1.
  const uint32_t w = rounded_crop_value(right - left, image.width, 1, static_cast<double>(image.width) - x0);
  const uint32_t h = rounded_crop_value(bottom - top, image.height, 1, static_cast<double>(image.height) - y0);
  Rgb8Image out = blank_rgb8(w, h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) copy_geometry_pixel(image, x0 + x, y0 + y, out, x, y);
  return out;
}

Rgb8Image apply_export_geometry(Rgb8Image image, const ExportCrop& requested) {
  const ExportCrop crop = trusted_crop(requested);
  // A picture without pixels must leave here: in crop_fractions the upper bound width - 1 would be
  // negative and could not be cast to an unsigned value.
  if (is_identity_geometry(crop) || image.width == 0 || image.height == 0) return image;
  if (crop.flip_h) image = flip_horizontal(image);
  if (crop.flip_v) image = flip_vertical(image);
  // Each turn swaps width and height, so the later stages see the turned size. A value of 5 makes
  // one turn.
  for (uint32_t turn = 0; turn < crop.rotation90 % 4; ++turn) image = rotate_quarter_clockwise(image);
  if (crop.angle != 0) image = rotate_fine(image, crop.angle);
  if (!crop_is_full_frame(crop)) image = crop_fractions(image, crop.left, crop.top, crop.right, crop.bottom);
  return image;
}

}  // namespace engine
