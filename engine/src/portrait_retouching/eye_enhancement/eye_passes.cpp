/*
 * Implements the white, iris and sharpening passes on linear sRGB values read from the working
 * image. A pass first checks the mask's length, then finds the box of mask values that count, and
 * rewrites just the selected pixels inside it. The two Lab passes need only the pixel itself and
 * run directly in place, while sharpening reads neighbours and therefore works from a saved copy
 * of the box and its border. Mask positions are translated to image coordinates once, when the box
 * is built.
 */
#include "portrait_retouching/eye_enhancement/eye_passes.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Used both for finding the box and for selecting pixels within it, so the two agree on which
// pixels belong to the mask.
constexpr float kEyeMaskPresence = 0.01f;
constexpr float kD65WhiteX = 0.95047f;
constexpr float kD65WhiteZ = 1.08883f;

// The CIE Lab curve: a cube root with a straight line near black. The pieces meet at t =
// 0.008856452, where both give about 0.2068966, the threshold of the inverse below.
float eye_lab_f(float t) { return t > 0.008856452f ? std::cbrt(t) : t / 0.12841856f + 0.13793103f; }
float eye_lab_f_inverse(float t) { return t > 0.20689656f ? t * t * t : (t - 0.13793103f) * 0.12841856f; }
// The comparison is false for NaN, which therefore becomes 0.
float eye_unit(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }

// All four bounds are inclusive, so a box of one pixel has top == bottom and left == right.
struct EyeBox {
  std::size_t top = 0;
  std::size_t bottom = 0;
  std::size_t left = 0;
  std::size_t right = 0;
};

// Steps 2 to 4 of every pass: the box of the mask values >= 0.01 in the region, clamped to the image.
// The region is taken into the mask's own rows and columns, clamped to them as for a mask of the image's size.
std::optional<EyeBox> eye_pass_box(const WorkingRgb& image, PlacedEyeMask placed,
                                   const std::optional<MaskRect>& region) {
  const bridge::Array2F32& mask = placed.values;
  // Rules out zero sizes before the size - 1 expressions below, which would wrap.
  if (mask.rows == 0 || mask.cols == 0 || image.width == 0 || image.height == 0) return std::nullopt;
  std::size_t r0 = 0;
  std::size_t r1 = mask.rows - 1;
  std::size_t c0 = 0;
  std::size_t c1 = mask.cols - 1;
  if (region) {
    // The region ends above or left of the mask. Returning here also keeps the unsigned
    // subtractions for r1 and c1 from wrapping.
    if (region->last_row < placed.first_row || region->last_column < placed.first_column) return std::nullopt;
    const auto inside = [](uint32_t at, uint32_t origin) { return at > origin ? at - origin : 0u; };
    // For region rows 70 to 230 and a mask of 40 rows placed at row 100, r0 is 0 and r1 is
    // min(130, 39) = 39.
    r0 = std::min<std::size_t>(inside(region->first_row, placed.first_row), mask.rows - 1);
    r1 = std::min<std::size_t>(region->last_row - placed.first_row, mask.rows - 1);
    c0 = std::min<std::size_t>(inside(region->first_column, placed.first_column), mask.cols - 1);
    c1 = std::min<std::size_t>(region->last_column - placed.first_column, mask.cols - 1);
    if (r1 < r0 || c1 < c0) return std::nullopt;
  }
  std::optional<EyeBox> box;
  for (std::size_t y = r0; y <= r1; ++y) {
    for (std::size_t x = c0; x <= c1; ++x) {
      // Written as a negated >= so that NaN mask values are skipped as well.
      if (!(mask.values[y * mask.cols + x] >= kEyeMaskPresence)) continue;
      // Rows are scanned downwards, so the first hit fixes the top and each later hit moves the
      // bottom; only the columns need min and max.
      if (!box) box = EyeBox{y, y, x, x};
      box->bottom = y;
      box->left = std::min(box->left, x);
      box->right = std::max(box->right, x);
    }
  }
  if (!box) return std::nullopt;
  *box = {box->top + placed.first_row, box->bottom + placed.first_row, box->left + placed.first_column,
          box->right + placed.first_column};
  // Only the far edges are clamped. A mask placed wholly past the image edge then ends up with
  // bottom < top or right < left, and is rejected below.
  box->bottom = std::min<std::size_t>(box->bottom, image.height - 1);
  box->right = std::min<std::size_t>(box->right, image.width - 1);
  if (box->bottom < box->top || box->right < box->left) return std::nullopt;
  return box;
}

Rgb3f eye_linear_at(const WorkingRgb& image, std::size_t y, std::size_t x) {
  const float* p = &image.data[(y * image.width + x) * 3];
  return working_pixel_to_srgb_linear({p[0], p[1], p[2]});
}

// The position must lie on the mask, or the unsigned subtractions wrap. Positions from
// eye_pass_box do, and later trimming only shrinks the box.
float placed_mask_at(PlacedEyeMask placed, std::size_t y, std::size_t x) {
  return placed.values.values[(y - placed.first_row) * placed.values.cols + (x - placed.first_column)];
}

// The box a pass visits, or nothing; the error for a mask whose values do not fill it.
std::expected<std::optional<EyeBox>, std::string> eye_pass_frame(const WorkingRgb& image, PlacedEyeMask mask,
                                                                 const std::optional<MaskRect>& region,
                                                                 bool keep_off_border) {
  // The product is taken in size_t so that it is not cut to 32 bits. Passing this check is what
  // makes the unchecked mask reads valid.
  if (mask.values.values.size() != std::size_t{mask.values.rows} * mask.values.cols)
    return std::unexpected(std::string("eye mask 数据长度与尺寸不符"));
  std::optional<EyeBox> box = eye_pass_box(image, mask, region);
  // Leaves room for a neighbour on each side. The image must be at least 2 pixels each way for the
  // subtractions, and the box may come out inverted: a mask on row 0 alone gives top 1 and bottom
  // 0, which the caller has to test for.
  if (box && keep_off_border) {
    box->top = std::max<std::size_t>(box->top, 1);
    box->left = std::max<std::size_t>(box->left, 1);
    box->bottom = std::min<std::size_t>(box->bottom, image.height - 2);
    box->right = std::min<std::size_t>(box->right, image.width - 2);
  }
  return box;
}

// Every selected pixel of the box becomes fn(y, x, m); fn reads nothing the loop has written.
template <class Fn>
void apply_in_box(WorkingRgb& image, PlacedEyeMask mask, const EyeBox& box, Fn&& fn) {
  for (std::size_t y = box.top; y <= box.bottom; ++y) {
    for (std::size_t x = box.left; x <= box.right; ++x) {
      const float m = placed_mask_at(mask, y, x);
      // The box is only a bounding rectangle, so pixels inside it can still be unselected; they
      // are left untouched.
      if (!(m >= kEyeMaskPresence)) continue;
      const Rgb3f pixel = srgb_linear_to_working(fn(y, x, m));
      std::copy(pixel.begin(), pixel.end(), image.data.begin() + static_cast<std::ptrdiff_t>((y * image.width + x) * 3));
    }
  }
}

// A pass whose pixel reads only itself, so it can run in place.
template <class Fn>
std::expected<void, std::string> run_pointwise_eye_pass(WorkingRgb& image, PlacedEyeMask mask,
                                                        const std::optional<MaskRect>& region, Fn&& fn) {
  // Two layers of result: an error for a bad mask, and an empty optional for nothing to do, which
  // counts as success.
  auto box = eye_pass_frame(image, mask, region, false);
  if (!box) return std::unexpected(std::move(box.error()));
  if (*box) apply_in_box(image, mask, **box, [&](std::size_t y, std::size_t x, float m) {
      return fn(eye_linear_at(image, y, x), m);
    });
  return {};
}

// The box and its one-pixel border as they were before a pass that reads neighbours.
struct EyeSource {
  std::size_t top = 0;
  std::size_t left = 0;
  WorkingRgb pixels;

  // The box must already be kept off the image border, or top - 1 and left - 1 would wrap. Columns
  // 10 to 14 give left = 9 and a width of 14 - 10 + 3 = 7: five columns plus one on each side.
  EyeSource(const WorkingRgb& image, const EyeBox& box)
      : top(box.top - 1), left(box.left - 1), pixels{{}, static_cast<uint32_t>(box.right - box.left + 3),
                                                    static_cast<uint32_t>(box.bottom - box.top + 3)} {
    pixels.data.resize(std::size_t{pixels.width} * pixels.height * 3);
    for (std::size_t row = 0; row < pixels.height; ++row) {
      const auto from = image.data.begin() + static_cast<std::ptrdiff_t>(((top + row) * image.width + left) * 3);
      std::copy(from, from + static_cast<std::ptrdiff_t>(pixels.width) * 3,
                pixels.data.begin() + static_cast<std::ptrdiff_t>(row * pixels.width * 3));
    }
  }
  // Takes image coordinates and shifts them into the copy; valid up to one pixel outside the box.
  Rgb3f linear_at(std::size_t y, std::size_t x) const { return eye_linear_at(pixels, y - top, x - left); }
};

// Runs an in-place pass on a copy.
template <class Pass>
std::expected<WorkingRgb, std::string> on_copy(const WorkingRgb& image, Pass&& pass) {
  WorkingRgb out = image;
  if (auto done = pass(out); !done) return std::unexpected(std::move(done.error()));
  return out;
}

}  // namespace

// Rows of the linear sRGB to XYZ matrix. Y needs no division because the white's Y is 1. White (1,
// 1, 1) gives L = 116 - 16 = 100 with a and b close to 0.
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
  // Lab values changed by a pass can fall outside sRGB, so each channel is clamped separately.
  return {eye_unit(3.2406f * x - 1.5372f * y - 0.4986f * z), eye_unit(-0.9689f * x + 1.8758f * y + 0.0415f * z),
          eye_unit(0.0557f * x - 0.2040f * y + 1.0570f * z)};
}

std::expected<void, std::string> eye_brighten_lab_b_in_place(WorkingRgb& image, PlacedEyeMask mask,
                                                             const std::optional<MaskRect>& region, float amount) {
  return run_pointwise_eye_pass(image, mask, region, [&](Rgb3f linear, float m) {
    Rgb3f lab = eye_srgb_to_lab(linear);
    const float k = amount * m;
    // Lifts lightness and pulls both colour axes towards grey. With k = 0.35, L = 60 becomes
    // 72.25, a is scaled by 0.825 and b, the yellow-blue axis, by 0.79.
    lab = {std::min(lab[0] + 35.0f * k, 100.0f), lab[1] * (1.0f - 0.5f * k), lab[2] * (1.0f - 0.6f * k)};
    return eye_lab_to_srgb(lab);
  });
}

std::expected<void, std::string> eye_brighten_lab_a_in_place(WorkingRgb& image, PlacedEyeMask mask,
                                                             const std::optional<MaskRect>& region, float amount) {
  return run_pointwise_eye_pass(image, mask, region, [&](Rgb3f linear, float m) {
    Rgb3f lab = eye_srgb_to_lab(linear);
    const float k = amount * m;
    // Stretches lightness about 50, so darker tones go down and lighter ones up. With k = 0.175
    // the factor is 1.0525: L = 70 becomes 71.05 and L = 30 becomes 28.95.
    const float lightness = (lab[0] - 50.0f) * (1.0f + 0.3f * k) + 50.0f;
    lab = {std::min(std::max(lightness, 0.0f), 100.0f), lab[1] * (1.0f + 0.2f * k), lab[2] * (1.0f + 0.2f * k)};
    return eye_lab_to_srgb(lab);
  });
}

std::expected<void, std::string> eye_sharpen_cpu_in_place(WorkingRgb& image, PlacedEyeMask mask,
                                                          const std::optional<MaskRect>& region, float amount) {
  // An image under 3 pixels either way has no pixel with four neighbours. This returns success
  // before the mask is checked.
  if (amount <= 0.0f || image.width < 3 || image.height < 3) return {};
  auto box = eye_pass_frame(image, mask, region, true);
  if (!box) return std::unexpected(std::move(box.error()));
  if (!*box || (*box)->bottom < (*box)->top || (*box)->right < (*box)->left) return {};
  // Without this copy, a pixel would read upper and left neighbours that the loop had already
  // sharpened.
  const EyeSource source(image, **box);
  apply_in_box(image, mask, **box, [&](std::size_t y, std::size_t x, float m) {
    const Rgb3f c = source.linear_at(y, x);
    const Rgb3f t = source.linear_at(y - 1, x);
    const Rgb3f b = source.linear_at(y + 1, x);
    const Rgb3f l = source.linear_at(y, x - 1);
    const Rgb3f r = source.linear_at(y, x + 1);
    Rgb3f out;
    for (std::size_t k = 0; k < 3; ++k) {
      // Four times the centre minus its direct neighbours: zero in flat areas. A centre of 0.5
      // among neighbours of 0.4 gives 0.4, and with amount 0.0525 and m = 1 the result is 0.521.
      const float edge = 4.0f * c[k] - (t[k] + b[k] + l[k] + r[k]);
      out[k] = eye_unit(c[k] + edge * amount * m);
    }
    return out;
  });
  return {};
}

std::expected<WorkingRgb, std::string> eye_brighten_lab_b(const WorkingRgb& image, const bridge::Array2F32& mask,
                                                          const std::optional<MaskRect>& region, float amount) {
  // `{mask}` leaves both origins at 0, so mask and image coordinates coincide.
  return on_copy(image, [&](WorkingRgb& out) { return eye_brighten_lab_b_in_place(out, {mask}, region, amount); });
}

std::expected<WorkingRgb, std::string> eye_brighten_lab_a(const WorkingRgb& image, const bridge::Array2F32& mask,
                                                          const std::optional<MaskRect>& region, float amount) {
  return on_copy(image, [&](WorkingRgb& out) { return eye_brighten_lab_a_in_place(out, {mask}, region, amount); });
}

std::expected<WorkingRgb, std::string> eye_sharpen_cpu(const WorkingRgb& image, const bridge::Array2F32& mask,
                                                       const std::optional<MaskRect>& region, float amount) {
  return on_copy(image, [&](WorkingRgb& out) { return eye_sharpen_cpu_in_place(out, {mask}, region, amount); });
}

}  // namespace engine
