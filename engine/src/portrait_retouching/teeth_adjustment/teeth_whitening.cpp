#include "portrait_retouching/teeth_adjustment/teeth_whitening.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "image/mask_utils.h"
#include "portrait_retouching/shared/face_class_mask.h"
#include "portrait_retouching/skin_adjustment/skin_color_kernels.h"
#include "portrait_retouching/skin_adjustment/skin_color_maps.h"

namespace engine {
namespace {

constexpr uint32_t kMouthClass = 11;
constexpr uint32_t kUpperLipClass = 12;
constexpr uint32_t kLowerLipClass = 13;
constexpr float kTeethPresence = 0.01f;
constexpr std::size_t kTeethBoxMargin = 5;
constexpr std::size_t kTeethBlurMargin = 3;

// The mouth openings less both lips, the maximum over all faces; nothing without any mouth class.
std::optional<FloatGrid> raw_teeth_mask(std::span<const RetouchFace> faces, uint32_t width, uint32_t height) {
  std::optional<FloatGrid> teeth;
  for (const RetouchFace& face : faces) {
    const std::optional<FloatGrid> mouth = face_class_mask(face, kMouthClass, width, height);
    if (!mouth) continue;
    const std::optional<FloatGrid> upper = face_class_mask(face, kUpperLipClass, width, height);
    const std::optional<FloatGrid> lower = face_class_mask(face, kLowerLipClass, width, height);
    if (!teeth) teeth = FloatGrid(height, width);
    for (std::size_t i = 0; i < teeth->values.size(); ++i) {
      float v = mouth->values[i];
      if (upper) v -= upper->values[i];
      if (lower) v -= lower->values[i];
      teeth->values[i] = std::max(teeth->values[i], std::max(v, 0.0f));
    }
  }
  return teeth;
}

std::optional<MaskBox> teeth_box(const FloatGrid& mask) {
  std::optional<MaskBox> box;
  for (std::size_t y = 0; y < mask.rows; ++y) {
    for (std::size_t x = 0; x < mask.cols; ++x) {
      if (!(mask.at(y, x) >= kTeethPresence)) continue;
      if (!box) box = MaskBox{y, y, x, x};
      box->first_row = std::min(box->first_row, y);
      box->last_row = y;
      box->first_col = std::min(box->first_col, x);
      box->last_col = std::max(box->last_col, x);
    }
  }
  return box;
}

MaskBox grow_box(const MaskBox& box, std::size_t by, std::size_t rows, std::size_t cols) {
  return {box.first_row > by ? box.first_row - by : 0, std::min(box.last_row + by, rows - 1),
          box.first_col > by ? box.first_col - by : 0, std::min(box.last_col + by, cols - 1)};
}

// Replaces the mask inside the region by its box blur of the region alone.
void blur_teeth_region(FloatGrid& mask, const MaskBox& region, std::size_t size) {
  const FloatGridView window(&mask.at(region.first_row, region.first_col), region.last_row - region.first_row + 1,
                             region.last_col - region.first_col + 1, static_cast<std::ptrdiff_t>(mask.cols), 1);
  const FloatGrid blurred = box_blur_mask(window, size);
  for (std::size_t y = 0; y < blurred.rows; ++y)
    std::copy(blurred.row(y), blurred.row(y) + blurred.cols, &mask.at(region.first_row + y, region.first_col));
}

// The encoded channels as the teeth steps read them: red only capped at 1, green and blue within 0..1.
Rgb3f teeth_encoded(Rgb3f working) {
  const Rgb3f linear = working_pixel_to_srgb_linear(working);
  const float red = std::min(linear[0], 1.0f);
  const float encoded_red = red <= 0.0031308f ? 12.92f * red : srgb_encode(red);
  return {encoded_red, srgb_encode(linear[1]), srgb_encode(linear[2])};
}

}  // namespace

Rgb3f whiten_teeth_pixel(Rgb3f pixel, float strength) {
  Hsv hsv = skin_rgb_to_hsv(teeth_encoded(pixel), 1e-6f);
  hsv.v = std::min(1.0f, hsv.v + (1.0f - hsv.v) * strength * 0.2f);
  hsv.s = std::max(0.0f, (1.0f - 0.5f * strength) * hsv.s);
  return srgb_plain_to_working(skin_hsv_to_rgb(hsv));
}

float teeth_brightness_gate(float largest_encoded) {
  if (largest_encoded < 0.15f) return 0.0f;
  if (largest_encoded >= 0.35f) return 1.0f;
  return skin_smoothstep(skin_smoothstep((largest_encoded - 0.15f) / 0.2f));
}

std::optional<TeethMask> teeth_whitening_mask(std::span<const RetouchFace> faces, const WorkingRgb& image) {
  if (faces.empty() || image.width == 0 || image.height == 0) return std::nullopt;
  std::optional<FloatGrid> mask = raw_teeth_mask(faces, image.width, image.height);
  if (!mask) return std::nullopt;
  const std::optional<MaskBox> found = teeth_box(*mask);
  if (!found) return std::nullopt;
  const MaskBox box = grow_box(*found, kTeethBoxMargin, mask->rows, mask->cols);
  const MaskBox blur_region = grow_box(box, kTeethBlurMargin, mask->rows, mask->cols);
  blur_teeth_region(*mask, blur_region, 5);
  for (std::size_t y = box.first_row; y <= box.last_row; ++y) {
    for (std::size_t x = box.first_col; x <= box.last_col; ++x) {
      const float* p = &image.data[(y * image.width + x) * 3];
      const Rgb3f encoded = teeth_encoded(Rgb3f{p[0], p[1], p[2]});
      mask->at(y, x) *= teeth_brightness_gate(std::max({encoded[0], encoded[1], encoded[2]}));
    }
  }
  blur_teeth_region(*mask, blur_region, 3);
  for (std::size_t y = box.first_row; y <= box.last_row; ++y)
    for (std::size_t x = box.first_col; x <= box.last_col; ++x) mask->at(y, x) = skin_smoothstep(mask->at(y, x));
  return TeethMask{std::move(*mask), box};
}

std::expected<WorkingRgb, std::string> whiten_teeth(std::span<const RetouchFace> faces, WorkingRgb image, float degree) {
  if (degree <= 0.0f) return image;
  const std::optional<TeethMask> teeth = teeth_whitening_mask(faces, image);
  if (!teeth) return image;
  WorkingRgb out = image;
  for (std::size_t y = teeth->box.first_row; y <= teeth->box.last_row; ++y) {
    for (std::size_t x = teeth->box.first_col; x <= teeth->box.last_col; ++x) {
      const float m = teeth->mask.at(y, x);
      if (!(m >= kTeethPresence)) continue;
      const float strength = m * degree * 0.72f;
      if (strength < 0.01f) continue;
      const std::size_t at = (y * image.width + x) * 3;
      const Rgb3f whitened = whiten_teeth_pixel(Rgb3f{image.data[at], image.data[at + 1], image.data[at + 2]}, strength);
      std::copy(whitened.begin(), whitened.end(), out.data.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  return out;
}

}  // namespace engine
