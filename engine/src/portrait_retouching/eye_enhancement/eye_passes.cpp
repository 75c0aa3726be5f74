#include "portrait_retouching/eye_enhancement/eye_passes.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kEyeMaskPresence = 0.01f;
constexpr float kD65WhiteX = 0.95047f;
constexpr float kD65WhiteZ = 1.08883f;

float eye_lab_f(float t) { return t > 0.008856452f ? std::cbrt(t) : t / 0.12841856f + 0.13793103f; }
float eye_lab_f_inverse(float t) { return t > 0.20689656f ? t * t * t : (t - 0.13793103f) * 0.12841856f; }
float eye_unit(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }

struct EyeBox {
  std::size_t top = 0;
  std::size_t bottom = 0;
  std::size_t left = 0;
  std::size_t right = 0;
};

// Steps 2 to 4 of every pass: the box of the mask values ≥ 0.01 in the region, clamped to the image.
std::optional<EyeBox> eye_pass_box(const WorkingRgb& image, const bridge::Array2F32& mask,
                                   const std::optional<MaskRect>& region) {
  if (mask.rows == 0 || mask.cols == 0 || image.width == 0 || image.height == 0) return std::nullopt;
  std::size_t r0 = 0;
  std::size_t r1 = mask.rows - 1;
  std::size_t c0 = 0;
  std::size_t c1 = mask.cols - 1;
  if (region) {
    r0 = std::min<std::size_t>(region->first_row, mask.rows - 1);
    r1 = std::min<std::size_t>(region->last_row, mask.rows - 1);
    c0 = std::min<std::size_t>(region->first_column, mask.cols - 1);
    c1 = std::min<std::size_t>(region->last_column, mask.cols - 1);
    if (r1 < r0 || c1 < c0) return std::nullopt;
  }
  std::optional<EyeBox> box;
  for (std::size_t y = r0; y <= r1; ++y) {
    for (std::size_t x = c0; x <= c1; ++x) {
      if (!(mask.values[y * mask.cols + x] >= kEyeMaskPresence)) continue;
      if (!box) box = EyeBox{y, y, x, x};
      box->bottom = y;
      box->left = std::min(box->left, x);
      box->right = std::max(box->right, x);
    }
  }
  if (!box) return std::nullopt;
  box->bottom = std::min<std::size_t>(box->bottom, image.height - 1);
  box->right = std::min<std::size_t>(box->right, image.width - 1);
  if (box->bottom < box->top || box->right < box->left) return std::nullopt;
  return box;
}

Rgb3f eye_linear_at(const WorkingRgb& image, std::size_t y, std::size_t x) {
  const float* p = &image.data[(y * image.width + x) * 3];
  return working_pixel_to_srgb_linear({p[0], p[1], p[2]});
}

// The common frame: a copy in which every selected pixel of the box is fn(y, x, m).
template <class Fn>
std::expected<WorkingRgb, std::string> run_eye_pass(const WorkingRgb& image, const bridge::Array2F32& mask,
                                                    const std::optional<MaskRect>& region, bool keep_off_border,
                                                    Fn&& fn) {
  if (mask.values.size() != std::size_t{mask.rows} * mask.cols)
    return std::unexpected(std::string("eye mask 数据长度与尺寸不符"));
  WorkingRgb out = image;
  std::optional<EyeBox> box = eye_pass_box(image, mask, region);
  if (!box) return out;
  if (keep_off_border) {
    box->top = std::max<std::size_t>(box->top, 1);
    box->left = std::max<std::size_t>(box->left, 1);
    box->bottom = std::min<std::size_t>(box->bottom, image.height - 2);
    box->right = std::min<std::size_t>(box->right, image.width - 2);
  }
  for (std::size_t y = box->top; y <= box->bottom; ++y) {
    for (std::size_t x = box->left; x <= box->right; ++x) {
      const float m = mask.values[y * mask.cols + x];
      if (!(m >= kEyeMaskPresence)) continue;
      const Rgb3f pixel = srgb_linear_to_working(fn(y, x, m));
      std::copy(pixel.begin(), pixel.end(), out.data.begin() + static_cast<std::ptrdiff_t>((y * image.width + x) * 3));
    }
  }
  return out;
}

}  // namespace

Rgb3f eye_srgb_to_lab(Rgb3f c) {
  const float x = (0.4124f * c[0] + 0.3576f * c[1] + 0.1805f * c[2]) / kD65WhiteX;
  const float y = 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
  const float z = (0.0193f * c[0] + 0.1192f * c[1] + 0.9505f * c[2]) / kD65WhiteZ;
  const float fy = eye_lab_f(y);
  return {116.0f * fy - 16.0f, 500.0f * (eye_lab_f(x) - fy), 200.0f * (fy - eye_lab_f(z))};
}

Rgb3f eye_lab_to_srgb(Rgb3f lab) {
  const float fy = (lab[0] + 16.0f) / 116.0f;
  const float x = kD65WhiteX * eye_lab_f_inverse(fy + lab[1] / 500.0f);
  const float y = eye_lab_f_inverse(fy);
  const float z = kD65WhiteZ * eye_lab_f_inverse(fy - lab[2] / 200.0f);
  return {eye_unit(3.2406f * x - 1.5372f * y - 0.4986f * z), eye_unit(-0.9689f * x + 1.8758f * y + 0.0415f * z),
          eye_unit(0.0557f * x - 0.2040f * y + 1.0570f * z)};
}

std::expected<WorkingRgb, std::string> eye_brighten_lab_b(const WorkingRgb& image, const bridge::Array2F32& mask,
                                                          const std::optional<MaskRect>& region, float amount) {
  return run_eye_pass(image, mask, region, false, [&](std::size_t y, std::size_t x, float m) {
    Rgb3f lab = eye_srgb_to_lab(eye_linear_at(image, y, x));
    const float k = amount * m;
    lab = {std::min(lab[0] + 35.0f * k, 100.0f), lab[1] * (1.0f - 0.5f * k), lab[2] * (1.0f - 0.6f * k)};
    return eye_lab_to_srgb(lab);
  });
}

std::expected<WorkingRgb, std::string> eye_brighten_lab_a(const WorkingRgb& image, const bridge::Array2F32& mask,
                                                          const std::optional<MaskRect>& region, float amount) {
  return run_eye_pass(image, mask, region, false, [&](std::size_t y, std::size_t x, float m) {
    Rgb3f lab = eye_srgb_to_lab(eye_linear_at(image, y, x));
    const float k = amount * m;
    const float lightness = (lab[0] - 50.0f) * (1.0f + 0.3f * k) + 50.0f;
    lab = {std::min(std::max(lightness, 0.0f), 100.0f), lab[1] * (1.0f + 0.2f * k), lab[2] * (1.0f + 0.2f * k)};
    return eye_lab_to_srgb(lab);
  });
}

std::expected<WorkingRgb, std::string> eye_sharpen_cpu(const WorkingRgb& image, const bridge::Array2F32& mask,
                                                       const std::optional<MaskRect>& region, float amount) {
  if (amount <= 0.0f || image.width < 3 || image.height < 3) return image;
  return run_eye_pass(image, mask, region, true, [&](std::size_t y, std::size_t x, float m) {
    const Rgb3f c = eye_linear_at(image, y, x);
    const Rgb3f t = eye_linear_at(image, y - 1, x);
    const Rgb3f b = eye_linear_at(image, y + 1, x);
    const Rgb3f l = eye_linear_at(image, y, x - 1);
    const Rgb3f r = eye_linear_at(image, y, x + 1);
    Rgb3f out;
    for (std::size_t k = 0; k < 3; ++k) {
      const float edge = 4.0f * c[k] - (t[k] + b[k] + l[k] + r[k]);
      out[k] = eye_unit(c[k] + edge * amount * m);
    }
    return out;
  });
}

}  // namespace engine
