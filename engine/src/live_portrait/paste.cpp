#include "live_portrait/paste.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "live_portrait/border_fade_template.h"
#include "live_portrait/byte_rounding.h"
#include "runtime/fatal.h"

namespace engine {
namespace {

constexpr float kCropSpaceSide = 512.0f;
constexpr uint32_t kMinRoiSide = 32;

// f32 to u32 as a saturating cast: NaN and negatives 0, beyond the range the maximum.
uint32_t saturate_to_u32(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(v);
}

// Within 0..1; NaN counts as 0.
float unit_weight(float m) {
  if (!(m > 0.0f)) return 0.0f;
  return m < 1.0f ? m : 1.0f;
}

// The byte count of a w × h RGB buffer; the warps cannot proceed when it does not fit in memory sizes.
size_t rgb_buffer_len(uint32_t w, uint32_t h, const char* what) {
  size_t len = 0;
  if (__builtin_mul_overflow(size_t{w}, size_t{h}, &len) || __builtin_mul_overflow(len, size_t{3}, &len)) {
    abort_with(what);
  }
  return len;
}

template <class RowFn>
void for_each_row(uint32_t rows, RowFn&& fn) {
  tbb::parallel_for(tbb::blocked_range<uint32_t>(0, rows), [&](const tbb::blocked_range<uint32_t>& range) {
    for (uint32_t i = range.begin(); i != range.end(); ++i) fn(i);
  });
}

// One axis of the rectangle: start and length within [0, size).
struct RoiSpan {
  uint32_t start;
  uint32_t length;
};

RoiSpan roi_axis_bounds(float lo, float hi, float margin, uint32_t size) {
  const uint32_t start = saturate_to_u32(std::floor(lo - margin));
  const uint32_t end = std::min(saturate_to_u32(std::ceil(hi + margin)), size);
  uint32_t length = end > start ? end - start : 0;
  if (length < kMinRoiSide) length = std::min(std::max(size > start ? size - start : 0, 1u), kMinRoiSide);
  return {start, length};
}

RoiSpan fit_roi_axis(RoiSpan span, uint32_t size) {
  uint32_t start = std::min(span.start, size - 1);
  uint32_t length = std::min(span.length, size - start);
  if (length < kMinRoiSide) {
    const uint32_t m = std::min(size, kMinRoiSide);
    if (uint64_t{start} + m > size) start = size - m;
    length = std::max(std::min(size - start, m), 1u);
  }
  return {start, length};
}

// Pixels of `channels` bytes each, rows back to back.
struct ByteImageView {
  const uint8_t* pixels;
  uint32_t width, height;
};

// Bilinear sample at (u, v) of each channel, rounded; none outside [0, W − 1] × [0, H − 1] or for an empty image.
template <size_t Channels>
inline std::optional<std::array<uint8_t, Channels>> sample_bilinear(const ByteImageView& image, float u, float v) {
  if (image.width == 0 || image.height == 0) return std::nullopt;
  const auto max_u = static_cast<float>(image.width - 1);
  const auto max_v = static_cast<float>(image.height - 1);
  if (!(u >= 0.0f && v >= 0.0f && u <= max_u && v <= max_v)) return std::nullopt;
  const auto x0 = static_cast<uint32_t>(std::floor(u));
  const auto y0 = static_cast<uint32_t>(std::floor(v));
  const uint32_t x1 = std::min(x0 + 1, image.width - 1);
  const uint32_t y1 = std::min(y0 + 1, image.height - 1);
  const float fx = u - static_cast<float>(x0);
  const float fy = v - static_cast<float>(y0);
  const auto at = [&](uint32_t px, uint32_t py, size_t c) {
    return static_cast<float>(image.pixels[(size_t{py} * image.width + px) * Channels + c]);
  };
  std::array<uint8_t, Channels> out{};
  for (size_t c = 0; c < Channels; ++c) {
    out[c] = round_small_to_byte((1 - fx) * (1 - fy) * at(x0, y0, c) + fx * (1 - fy) * at(x1, y0, c) +
                           (1 - fx) * fy * at(x0, y1, c) + fx * fy * at(x1, y1, c));
  }
  return out;
}

// Calls put(row, column, sample) for each pixel of the w × h rectangle at (x, y), the sample taken where the
// matrix maps the pixel, times `scale`, into the image; none where it falls outside.
template <size_t Channels, class Put>
void sample_into_roi(const ByteImageView& image, int32_t x, int32_t y, uint32_t w, uint32_t h, const AffineMatrix& m,
                     float scale_x, float scale_y, const Put& put) {
  for_each_row(h, [&](uint32_t i) {
    // Local copies: byte stores could alias anything reached through a reference, which would reload the
    // matrix and the image on every pixel.
    const ByteImageView source = image;
    const AffineMatrix matrix = m;
    const auto py = static_cast<float>(int64_t{y} + i);
    for (uint32_t j = 0; j < w; ++j) {
      const auto px = static_cast<float>(int64_t{x} + j);
      const float u = (matrix[0] * px + matrix[1] * py + matrix[2]) * scale_x;
      const float v = (matrix[3] * px + matrix[4] * py + matrix[5]) * scale_y;
      put(i, j, sample_bilinear<Channels>(source, u, v));
    }
  });
}

// The RGB warps: 0 where no sample exists, and `coverage` (when not empty) 1 where one does.
Rgb8Image warp_rgb_into_roi(const Rgb8Image& face, int32_t x, int32_t y, uint32_t w, uint32_t h, const AffineMatrix& m,
                            float scale_x, float scale_y, std::span<float> coverage, const char* what) {
  Rgb8Image out{w, h, std::vector<uint8_t>(rgb_buffer_len(w, h, what), 0)};
  const bool cover = !coverage.empty();
  if (cover && coverage.size() < size_t{w} * h) abort_with(what);
  uint8_t* const pixels = out.pixels.data();
  float* const covered = coverage.data();
  sample_into_roi<3>({face.pixels.data(), face.width, face.height}, x, y, w, h, m, scale_x, scale_y,
                     [&](uint32_t i, uint32_t j, const std::optional<std::array<uint8_t, 3>>& sample) {
                       const size_t at = size_t{i} * w + j;
                       if (sample) std::copy(sample->begin(), sample->end(), pixels + at * 3);
                       if (cover) covered[at] = sample ? 1.0f : 0.0f;
                     });
  return out;
}

// min(sum / 765, 1) for a channel sum that is never negative, without the library call.
float mask_weight(int sum) {
  const float ratio = static_cast<float>(sum) / 765.0f;
  return ratio < 1.0f ? ratio : 1.0f;
}

// Mask weights of warped RGB, each weight stored for the three channels.
RoiMask mask_from_warped(const std::vector<uint8_t>& warped, uint32_t w, uint32_t h) {
  RoiMask out{w, h, std::vector<float>(size_t{w} * h * 3)};
  for_each_row(h, [&](uint32_t i) {
    for (size_t p = size_t{i} * w; p < size_t{i + 1} * w; ++p) {
      const int sum = warped[p * 3] + warped[p * 3 + 1] + warped[p * 3 + 2];
      std::fill_n(out.values.begin() + static_cast<ptrdiff_t>(p * 3), 3, mask_weight(sum));
    }
  });
  return out;
}

}  // namespace

PasteRoi paste_roi_bounds(const AffineMatrix& to_photo, uint32_t width, uint32_t height, float margin) {
  float min_x = std::numeric_limits<float>::infinity();
  float min_y = min_x;
  float max_x = -min_x;
  float max_y = -min_x;
  for (const auto& [u, v] :
       {std::pair{0.0f, 0.0f}, {kCropSpaceSide, 0.0f}, {0.0f, kCropSpaceSide}, {kCropSpaceSide, kCropSpaceSide}}) {
    const float px = to_photo[0] * u + to_photo[1] * v + to_photo[2];
    const float py = to_photo[3] * u + to_photo[4] * v + to_photo[5];
    min_x = std::fmin(min_x, px);
    max_x = std::fmax(max_x, px);
    min_y = std::fmin(min_y, py);
    max_y = std::fmax(max_y, py);
  }
  if (width == 0 || height == 0) return {0, 0, width, height};
  const RoiSpan xs = fit_roi_axis(roi_axis_bounds(min_x, max_x, margin, width), width);
  const RoiSpan ys = fit_roi_axis(roi_axis_bounds(min_y, max_y, margin, height), height);
  return {xs.start, ys.start, xs.length, ys.length};
}

std::optional<std::array<uint8_t, 3>> sample_bilinear_rgb(const Rgb8Image& image, float u, float v) {
  return sample_bilinear<3>({image.pixels.data(), image.width, image.height}, u, v);
}

Rgb8Image warp_face_to_paste_roi(const Rgb8Image& face, int32_t x, int32_t y, uint32_t w, uint32_t h,
                                 const AffineMatrix& to_crop) {
  return warp_rgb_into_roi(face, x, y, w, h, to_crop, static_cast<float>(face.width) / kCropSpaceSide,
                           static_cast<float>(face.height) / kCropSpaceSide, {}, "warp roi buffer len");
}

Rgb8Image warp_large_face_to_paste_roi(const Rgb8Image& face, int32_t x, int32_t y, uint32_t w, uint32_t h,
                                       const AffineMatrix& photo_to_face, std::span<float> coverage) {
  return warp_rgb_into_roi(face, x, y, w, h, photo_to_face, 1.0f, 1.0f, coverage,
                           "warp_large_face_to_paste_roi buffer len");
}

RoiMask warp_mask_to_paste_roi(const Rgb8Image& mask, int32_t x, int32_t y, uint32_t w, uint32_t h,
                               const AffineMatrix& to_crop) {
  return mask_from_warped(warp_face_to_paste_roi(mask, x, y, w, h, to_crop).pixels, w, h);
}

// The template's grey is each channel of the RGB mask it stands for, so warping it once gives the same weights;
// they are written as it is sampled, without an image of the warped grey in between.
RoiMask warp_mask_template_to_roi(int32_t x, int32_t y, uint32_t w, uint32_t h, const AffineMatrix& to_crop) {
  const std::span<const uint8_t> grey = border_fade_template();
  constexpr float kScale = static_cast<float>(kBorderFadeTemplateSide) / kCropSpaceSide;
  RoiMask out{w, h, std::vector<float>(rgb_buffer_len(w, h, "warp roi buffer len"))};
  float* const weights = out.values.data();
  sample_into_roi<1>({grey.data(), kBorderFadeTemplateSide, kBorderFadeTemplateSide}, x, y, w, h, to_crop, kScale,
                     kScale, [&](uint32_t i, uint32_t j, const std::optional<std::array<uint8_t, 1>>& sample) {
                       const int value = sample ? (*sample)[0] : 0;
                       std::fill_n(weights + (size_t{i} * w + j) * 3, 3, mask_weight(value + value + value));
                     });
  return out;
}

Rgb8Image paste_face_into_photo(const Rgb8Image& face, const Rgb8Image& photo, const AffineMatrix& photo_to_face,
                                const RoiMask& mask, PasteRoi roi, float amount) {
  amount = std::isfinite(amount) ? std::fmin(std::fmax(amount, 0.0f), 1.0f) : 0.0f;
  Rgb8Image out = copy_rgb8(photo);
  // A rectangle that does not fit leaves the copy as it is, so it is refused before the warp allocates.
  const bool fits = uint64_t{roi.x} + roi.width <= photo.width && uint64_t{roi.y} + roi.height <= photo.height &&
                    roi.width > 0 && roi.height > 0 && mask.covers(roi.width, roi.height);
  if (!fits) return out;
  std::vector<float> coverage(size_t{roi.width} * roi.height);
  // Inside the photo, so x and y fit in i32 wherever an image can be allocated.
  Rgb8Image roi_rgb = warp_large_face_to_paste_roi(face, static_cast<int32_t>(roi.x), static_cast<int32_t>(roi.y),
                                                   roi.width, roi.height, photo_to_face, coverage);
  if (amount > 0.0f) sharpen_face_roi(roi_rgb, roi.width, roi.height, mask, amount);
  for_each_row(roi.height, [&](uint32_t i) {
    // Row pointers held in locals, so that the byte stores do not reload them on every pixel.
    const size_t start = ((size_t{roi.y} + i) * photo.width + roi.x) * 3;
    const uint8_t* under = photo.pixels.data() + start;
    const uint8_t* face_row = roi_rgb.pixels.data() + size_t{i} * roi.width * 3;
    const float* weights = mask.values.data() + size_t{i} * mask.width * 3;
    const float* covered = coverage.data() + size_t{i} * roi.width;
    uint8_t* target = out.pixels.data() + start;
    for (uint32_t j = 0; j < roi.width; ++j) {
      const float l = unit_weight(weights[size_t{j} * 3] * covered[j]);
      for (size_t c = 0; c < 3; ++c) {
        const size_t k = size_t{j} * 3 + c;
        target[k] = round_small_to_byte(static_cast<float>(under[k]) * (1.0f - l) + static_cast<float>(face_row[k]) * l);
      }
    }
  });
  return out;
}

void paste_roi_patch(Rgb8Image& out, const Rgb8Image& patch, const Rgb8Image& base, PasteRoi roi, const RoiMask& mask) {
  if (out.width != base.width || out.height != base.height || roi.width == 0 || roi.height == 0) return;
  const bool local = patch.width == roi.width && patch.height == roi.height;
  const bool full = patch.width == out.width && patch.height == out.height;
  if (!local && !full) return;
  if (roi.x >= out.width || roi.y >= out.height) return;
  const uint32_t w = std::min(roi.width, out.width - roi.x);
  const uint32_t h = std::min(roi.height, out.height - roi.y);
  if (!mask.covers(w, h)) return;
  for_each_row(h, [&](uint32_t i) {
    const uint32_t row = roi.y + i;
    for (uint32_t j = 0; j < w; ++j) {
      const float m = unit_weight(mask.weight(i, j));
      const size_t at = (size_t{row} * out.width + roi.x + j) * 3;
      const size_t from = local ? (size_t{i} * patch.width + j) * 3 : at;
      for (size_t c = 0; c < 3; ++c) {
        const float carried = static_cast<float>(out.pixels[at + c]) - static_cast<float>(base.pixels[at + c]);
        out.pixels[at + c] = round_small_to_byte(carried * (1.0f - m) + static_cast<float>(patch.pixels[from + c]));
      }
    }
  });
}

}  // namespace engine
