/*
 * Converts pictures between sRGB and the working space, linear ProPhoto RGB floats, one pixel at a
 * time on the TBB pool. Incoming pixels are decoded to linear light and multiplied by the inverse
 * of the display matrix. Outgoing ones go through the matrix, then for display through a negative
 * floor and a highlight roll-off, and are encoded last. Byte output takes a vector loop where it
 * can and the plain loop elsewhere, and both must give equal bytes. The matrices and the decode
 * table are function-local statics, built once on first use and read by all tasks.
 */
#include "image/working_rgb.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "image/display_curve_constants.h"
#include "image/srgb_byte_table.h"
#include "image/working_display_avx2.h"
#include "runtime/huge_pages.h"

namespace engine {
namespace {

// Rows are X, Y, Z and multiply a column of R, G, B. The middle row sums to 1, so working white
// (1, 1, 1) has Y = 1.
constexpr Matrix3f kProphotoToXyzD50 = {{
    {0.7976749f, 0.1351917f, 0.0313534f},
    {0.2880402f, 0.7118741f, 0.0000857f},
    {0.0f, 0.0f, 0.82521f},
}};

constexpr Matrix3f kXyzD50ToProphoto = {{
    {1.3459433f, -0.2556075f, -0.0511118f},
    {-0.5445988f, 1.5081671f, 0.0205351f},
    {0.0f, 0.0f, 1.2118126f},
}};

// Moves the white point: D50 white (0.9642, 1, 0.8252) comes out with X near 0.9505, that of D65.
constexpr Matrix3f kBradfordD50ToD65 = {{
    {0.9555767f, -0.023039356f, 0.06316365f},
    {-0.028289476f, 1.0099416f, 0.021007653f},
    {0.012298174f, -0.02048304f, 1.3299102f},
}};

constexpr Matrix3f kXyzD65ToSrgb = {{
    {3.240455f, -1.5371389f, -0.4985316f},
    {-0.9692665f, 1.876011f, 0.04155608f},
    {0.055643413f, -0.20402585f, 1.0572252f},
}};

constexpr float kInv255 = 0.003921569f;

// The product applies b first, then a.
Matrix3f multiply(const Matrix3f& a, const Matrix3f& b) {
  Matrix3f out{};
  for (size_t r = 0; r < 3; ++r) {
    for (size_t c = 0; c < 3; ++c) out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
  }
  return out;
}

// Cofactors over the determinant.
Matrix3f invert(const Matrix3f& m) {
  const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  // The determinant is not tested, so m must be invertible; the one caller passes the fixed
  // display matrix.
  const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  return {{
      {c00 / det, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det, (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det},
      {c01 / det, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det, (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det},
      {c02 / det, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det, (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det},
  }};
}

Rgb3f apply(const Matrix3f& m, Rgb3f v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

uint8_t to_byte(float s) {
  // Halves round up: 0.5 gives 127.5, then 128. The range tests below come before the cast because
  // converting NaN or an out-of-range float to a byte is undefined.
  const float v = std::floor(s * 255.0f + 0.5f);
  if (!(v > 0.0f)) return 0;
  return v >= 255.0f ? 255 : static_cast<uint8_t>(v);
}

bool fits(std::span<const float> data, uint32_t width, uint32_t height) {
  return data.size() == size_t{width} * height * 3;
}

// Runs fn(pixel) over all pixels on the data-parallel pool.
template <class Fn>
void for_each_pixel(size_t pixels, Fn&& fn) {
  // Tasks run fn at the same time and in no fixed order, so fn may write only what belongs to its
  // own index. The grain of 1024 keeps scheduling cheap against the work per pixel.
  tbb::parallel_for(tbb::blocked_range<size_t>(0, pixels, 1024), [&](const tbb::blocked_range<size_t>& range) {
    for (size_t i = range.begin(); i != range.end(); ++i) fn(i);
  });
}

// Linear sRGB with the negative floor and the highlight roll-off above luminance 0.9: what
// working_pixel_to_srgb encodes.
Rgb3f display_linear(Rgb3f working) {
  Rgb3f rgb = apply(prophoto_to_srgb_matrix(), working);
  // The floor only starts when a channel is below zero; then the negated test also turns NaN into
  // 0. The vector kernel mirrors these steps and their order, so a change here needs the same
  // change there.
  if (rgb[0] < 0.0f || rgb[1] < 0.0f || rgb[2] < 0.0f) {
    for (float& c : rgb) {
      if (!(c >= 0.0f)) c = 0.0f;
    }
  }
  const float y = kLuminanceR * rgb[0] + kLuminanceG * rgb[1] + kLuminanceB * rgb[2];
  if (y > kRollOffStart) {
    const float t = (y - kRollOffStart) / kRollOffRange;
    // One range above the start, t is 1 and the luminance lands half a range above it. The curve
    // leaves the start with slope 1, so no edge shows, and it never reaches start + range.
    const float rolled = kRollOffStart + kRollOffRange * t / (t + 1.0f);
    const float scale = rolled / y;
    // One factor for all three channels keeps their ratios and so the hue. A saturated channel can
    // still exceed 1 and is clipped when encoded.
    for (float& c : rgb) c *= scale;
  }
  return rgb;
}

// The display bytes of pixels [begin, end) of `rgb`, `stride` (3 or 4, the fourth byte 255) bytes a pixel
// from `out`: the vector loop where the processor has one, the plain loop for the rest.
void display_bytes(const float* rgb, size_t begin, size_t end, uint8_t* out, size_t stride) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  const SrgbByteTable& table = srgb_byte_table();
  // The kernel adds at most one to a block's first byte, which is right only if no block holds two
  // steps; otherwise the plain loop does everything.
  if (avx2 && table.single_step_blocks()) {
    // Advances past the pixels the kernel did, leaving fewer than eight for the loop below. `out`
    // is the address of pixel 0, not of `begin`, hence the offset.
    begin += working_to_display_bytes_avx2(prophoto_to_srgb_matrix(), table, rgb + begin * 3, end - begin,
                                           out + begin * stride, stride);
  }
#endif
  for (size_t i = begin; i < end; ++i) {
    const float* p = rgb + i * 3;
    const Rgb3f lin = display_linear({p[0], p[1], p[2]});
    uint8_t* bytes = out + i * stride;
    for (size_t c = 0; c < 3; ++c) bytes[c] = srgb_encoded_byte(lin[c]);
    if (stride == 4) bytes[3] = 255;
  }
}

// display_bytes over all pixels on the data-parallel pool.
// With `copy`, the same bytes go there too, each block copied while it is still in the cache it was just
// written to, which costs less than copying the whole of `out` afterwards.
void parallel_display_bytes(const WorkingRgb& image, uint8_t* out, size_t stride, uint8_t* copy = nullptr) {
  // In pixels: 16 KB of output at four bytes each. TBB may hand out ranges much larger than the
  // grain, so they are cut up again here.
  constexpr size_t kCopyBlock = 4096;
  const size_t pixels = size_t{image.width} * image.height;
  tbb::parallel_for(tbb::blocked_range<size_t>(0, pixels, 1024), [&](const tbb::blocked_range<size_t>& range) {
    if (copy == nullptr) {
      display_bytes(image.data.data(), range.begin(), range.end(), out, stride);
      return;
    }
    for (size_t begin = range.begin(); begin < range.end(); begin += kCopyBlock) {
      const size_t end = std::min(range.end(), begin + kCopyBlock);
      display_bytes(image.data.data(), begin, end, out, stride);
      std::memcpy(copy + begin * stride, out + begin * stride, (end - begin) * stride);
    }
  });
}

}  // namespace

// Must stay on the formula: the table's constructor calls this, and going through
// srgb_byte_table() would re-enter a static that is still being initialised.
uint8_t srgb_encoded_byte_exact(float v) { return to_byte(srgb_encode(v)); }

uint8_t srgb_encoded_byte(float v) { return srgb_byte_table().byte(v); }

const Matrix3f& prophoto_to_srgb_matrix() {
  // Read from right to left: working to XYZ at D50, to XYZ at D65, to linear sRGB.
  static const Matrix3f matrix = multiply(multiply(kXyzD65ToSrgb, kBradfordD50ToD65), kProphotoToXyzD50);
  return matrix;
}

const Matrix3f& srgb_to_prophoto_matrix() {
  // Inverting the forward matrix, instead of keeping separate constants, makes the two directions
  // undo each other up to float rounding.
  static const Matrix3f matrix = invert(prophoto_to_srgb_matrix());
  return matrix;
}

const Matrix3f& prophoto_to_xyz_d50_matrix() { return kProphotoToXyzD50; }
const Matrix3f& xyz_d50_to_prophoto_matrix() { return kXyzD50ToProphoto; }

float srgb_decode(float v) {
  // Negative input also takes this linear branch, so it never reaches pow, which would give NaN:
  // -0.1 becomes about -0.0077.
  if (v <= 0.04045f) return v / 12.92f;
  return std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float srgb_encode(float v) {
  // Written as a negation so that NaN becomes 0 as well. With the next line the result stays
  // within 0 to 1; linear 0.5 encodes to about 0.735.
  if (!(v > 0.0f)) v = 0.0f;
  if (v > 1.0f) v = 1.0f;
  if (v <= 0.0031308f) return 12.92f * v;
  return 1.055f * std::pow(v, 0.41666666f) - 0.055f;
}

Rgb3f srgb_pixel_to_working(Rgb3f srgb) {
  // Nothing is clamped here, so values outside 0 to 1 carry over into the working space;
  // srgb_plain_to_working clamps first.
  return apply(srgb_to_prophoto_matrix(), {srgb_decode(srgb[0]), srgb_decode(srgb[1]), srgb_decode(srgb[2])});
}

Rgb3f working_pixel_to_srgb(Rgb3f working) {
  // Not the inverse of srgb_pixel_to_working for bright pixels: anything above the roll-off start,
  // white included, comes back darker.
  const Rgb3f rgb = display_linear(working);
  return {srgb_encode(rgb[0]), srgb_encode(rgb[1]), srgb_encode(rgb[2])};
}

// Channels may be negative or above 1, since neither floor, roll-off nor clamp is applied.
Rgb3f working_pixel_to_srgb_linear(Rgb3f working) { return apply(prophoto_to_srgb_matrix(), working); }

Rgb3f working_pixel_to_srgb_plain(Rgb3f working) {
  const Rgb3f rgb = apply(prophoto_to_srgb_matrix(), working);
  // Without the roll-off only srgb_encode's clamp limits the values, so colours inside sRGB
  // survive a round trip with srgb_plain_to_working.
  return {srgb_encode(rgb[0]), srgb_encode(rgb[1]), srgb_encode(rgb[2])};
}

Rgb3f srgb_linear_to_working(Rgb3f linear) {
  // NaN fails the comparison and becomes 0 along with the negatives.
  for (float& c : linear) c = c > 0.0f ? std::min(c, 1.0f) : 0.0f;
  return apply(srgb_to_prophoto_matrix(), linear);
}

Rgb3f srgb_plain_to_working(Rgb3f encoded) {
  for (float& c : encoded) c = srgb_decode(c > 0.0f ? std::min(c, 1.0f) : 0.0f);
  return apply(srgb_to_prophoto_matrix(), encoded);
}

WorkingRgb working_rgb_from_rgb8(const Rgb8Image& image) {
  WorkingRgb out{advised_empty_vector<float>(size_t{image.width} * image.height * 3), image.width, image.height};
  working_rgb_from_rgb8_into(image, out);
  return out;
}

void working_rgb_from_rgb8_into(const Rgb8Image& image, WorkingRgb& out) {
  // The decode of every byte, once: the same values as decoding each pixel, without a pow per channel.
  static const std::array<float, 256> decoded = [] {
    std::array<float, 256> table{};
    for (size_t b = 0; b < table.size(); ++b) table[b] = srgb_decode(static_cast<float>(b) * kInv255);
    return table;
  }();
  out.width = image.width;
  out.height = image.height;
  // Reuses the buffer `out` already has when it is large enough; every float is then overwritten.
  // The image must hold width × height × 3 bytes, as the loop reads them unchecked.
  out.data.resize(size_t{image.width} * image.height * 3);
  for_each_pixel(size_t{image.width} * image.height, [&](size_t i) {
    const uint8_t* p = image.pixels.data() + i * 3;
    const Rgb3f w = apply(srgb_to_prophoto_matrix(), {decoded[p[0]], decoded[p[1]], decoded[p[2]]});
    std::copy(w.begin(), w.end(), out.data.begin() + static_cast<ptrdiff_t>(i * 3));
  });
}

std::expected<Rgb8Image, std::string> working_rgb_to_rgb8(const WorkingRgb& image) {
  const size_t pixels = size_t{image.width} * image.height;
  // Only too few floats are an error; surplus ones are ignored.
  if (image.data.size() < pixels * 3) return std::unexpected(std::string("working rgb size"));
  Rgb8Image out{image.width, image.height, std::vector<uint8_t>(pixels * 3)};
  parallel_display_bytes(image, out.pixels.data(), 3);
  return out;
}

std::expected<void, std::string> working_rgb_into_rgba(const WorkingRgb& image, std::span<uint8_t> rgba) {
  return working_rgb_into_rgba_twice(image, rgba, {});
}

std::expected<void, std::string> working_rgb_into_rgba_twice(const WorkingRgb& image, std::span<uint8_t> rgba,
                                                             std::span<uint8_t> copy) {
  const size_t pixels = size_t{image.width} * image.height;
  if (image.data.size() < pixels * 3) return std::unexpected(std::string("working rgb size"));
  // The target must match exactly, and the copy must be as long or empty. Both checks precede any
  // write, so an error leaves the buffers untouched.
  if (rgba.size() != pixels * 4 || (!copy.empty() && copy.size() != rgba.size())) {
    return std::unexpected(std::string("rgba size"));
  }
  parallel_display_bytes(image, rgba.data(), 4, copy.empty() ? nullptr : copy.data());
  return {};
}

std::vector<float> working_rgb_to_gpu_srgb01(std::span<const float> data) {
  // Drops an incomplete last pixel: 8 floats give 6.
  std::vector<float> out(data.size() / 3 * 3);
  for_each_pixel(data.size() / 3, [&](size_t i) {
    const Rgb3f s = working_pixel_to_srgb({data[i * 3], data[i * 3 + 1], data[i * 3 + 2]});
    std::copy(s.begin(), s.end(), out.begin() + static_cast<ptrdiff_t>(i * 3));
  });
  return out;
}

std::expected<WorkingRgb, std::string> gpu_srgb01_to_working_rgb(std::span<const float> srgb01, uint32_t width,
                                                                 uint32_t height) {
  if (!fits(srgb01, width, height)) return std::unexpected(std::string("gpu_srgb01_f32 len mismatch"));
  WorkingRgb out{std::vector<float>(srgb01.size()), width, height};
  for_each_pixel(srgb01.size() / 3, [&](size_t i) {
    const Rgb3f w = srgb_pixel_to_working({srgb01[i * 3], srgb01[i * 3 + 1], srgb01[i * 3 + 2]});
    std::copy(w.begin(), w.end(), out.data.begin() + static_cast<ptrdiff_t>(i * 3));
  });
  return out;
}

std::expected<WorkingRgb, std::string> working_rgb_from_linear_prophoto(uint32_t width, uint32_t height,
                                                                        std::span<const float> data) {
  uint64_t count = 0;
  // Two 32-bit sides always fit 64 bits when multiplied, but the factor 3 can overflow, and a
  // wrapped count could match a wrong length.
  if (__builtin_mul_overflow(uint64_t{width}, uint64_t{height}, &count) ||
      __builtin_mul_overflow(count, uint64_t{3}, &count)) {
    return std::unexpected(std::string("linear_prophoto_f32 dimensions overflow"));
  }
  if (data.size() != count) return std::unexpected(std::string("linear_prophoto_f32 len mismatch"));
  WorkingRgb out{std::vector<float>(data.size()), width, height};
  // Here the index runs over single floats, not pixels. Negatives and NaN become 0, while
  // highlights above 1 are kept.
  for_each_pixel(data.size(), [&](size_t i) { out.data[i] = data[i] > 0.0f ? data[i] : 0.0f; });
  return out;
}

std::expected<WorkingRgb, std::string> gpu_prophoto_to_working_rgb(std::span<const float> data, uint32_t width,
                                                                   uint32_t height) {
  if (!fits(data, width, height)) return std::unexpected(std::string("gpu_prophoto_f32 len mismatch"));
  // Copied as they are, negatives included, unlike working_rgb_from_linear_prophoto.
  return WorkingRgb{std::vector<float>(data.begin(), data.end()), width, height};
}

WorkingRgb working_rgb_downscale_1024(const WorkingRgb& image) {
  const uint32_t longest = std::max(image.width, image.height);
  if (longest <= 1024) return image;
  const float s = 1024.0f / static_cast<float>(longest);
  // 4000 × 3000 gives s = 0.256 and 1024 × 768. The floor of 1 keeps thin strips alive: 5000 × 2
  // would round to a height of 0.
  auto scaled = [s](uint32_t side) { return std::max(1u, static_cast<uint32_t>(std::round(static_cast<float>(side) * s))); };
  const uint32_t new_w = scaled(image.width);
  const uint32_t new_h = scaled(image.height);
  const float sx = static_cast<float>(image.width) / static_cast<float>(new_w);
  const float sy = static_cast<float>(image.height) / static_cast<float>(new_h);
  WorkingRgb out{std::vector<float>(size_t{new_w} * new_h * 3), new_w, new_h};
  for_each_pixel(size_t{new_w} * new_h, [&](size_t i) {
    const uint32_t x = static_cast<uint32_t>(i % new_w);
    const uint32_t y = static_cast<uint32_t>(i / new_w);
    // Picks a single source pixel, without averaging: at 4000 to 1024, sx is 3.90625 and x = 1
    // reads column 3. The min guards against float rounding stepping past the last column.
    const uint32_t src_x = std::min(image.width - 1, static_cast<uint32_t>(std::floor(static_cast<float>(x) * sx)));
    const uint32_t src_y = std::min(image.height - 1, static_cast<uint32_t>(std::floor(static_cast<float>(y) * sy)));
    const float* p = image.data.data() + (size_t{src_y} * image.width + src_x) * 3;
    std::copy(p, p + 3, out.data.begin() + static_cast<ptrdiff_t>(i * 3));
  });
  return out;
}

}  // namespace engine
