/*
 * Checks the crop and mask sizes and adds planes of Lab shifts to a crop. Rows are shared out
 * among TBB tasks, each with its own Lab buffer and writing only its own output rows, so no lock
 * is needed. The size check is separate and has to come first, because the row loop indexes by the
 * fixed side without checking.
 */
#include "optimal_group_photo/ogp_face_composite/lab_shift_field.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <stdexcept>

#include "optimal_group_photo/ogp_face_composite/lab_d50.h"

namespace engine {
namespace {

bool is_face_crop(const Rgb8Image& image) {
  return image.width == kFaceSpaceSide && image.height == kFaceSpaceSide &&
         image.pixels.size() == kFaceSpacePixels * 3;
}

float bounded(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

void require_harmonize_sizes(const Rgb8Image& source, const Rgb8Image& reference, std::span<const float> mask) {
  if (!is_face_crop(source) || !is_face_crop(reference) || mask.size() != kFaceSpacePixels) {
    throw std::logic_error("face harmonisation needs two 512x512 crops and a 512x512 mask");
  }
}

Rgb8Image apply_lab_shift_planes(const Rgb8Image& source, std::span<const float> mask, const LabShiftPlanes& planes) {
  Rgb8Image out{source.width, source.height, std::vector<uint8_t>(source.pixels.size())};
  constexpr size_t side = kFaceSpaceSide;
  tbb::parallel_for(tbb::blocked_range<size_t>(0, side), [&](const tbb::blocked_range<size_t>& rows) {
    // A row at a time to Lab planes and back, the whole row through the vector loops; pixels under the
    // threshold then take their source bytes again.
    std::vector<float> lab(3 * side);
    // One buffer holds the three planes end to end: L at 0..511, a at 512..1023, b at 1024..1535.
    const LabPlaneSpans row_lab{std::span(lab).first(side), std::span(lab).subspan(side, side),
                                std::span(lab).subspan(2 * side, side)};
    for (size_t y = rows.begin(); y != rows.end(); ++y) {
      const std::span<const uint8_t> in = std::span(source.pixels).subspan(y * side * 3, side * 3);
      const std::span<uint8_t> row_out = std::span(out.pixels).subspan(y * side * 3, side * 3);
      srgb8_to_lab_d50_planes(in, row_lab);
      for (size_t x = 0; x < side; ++x) {
        const size_t p = y * side + x;
        if (mask[p] <= kHarmonizeUntouchedMask) continue;
        const float g = harmonize_mask_gain(mask[p]);
        // The bounds apply after the shift: L 98 with a plane value of 5 and gain 0.5 comes to
        // 100.5 and is held at 100.
        row_lab.l[x] = bounded(row_lab.l[x] + planes.l[p] * g, 0.0f, 100.0f);
        row_lab.a[x] = bounded(row_lab.a[x] + planes.a[p] * g, -128.0f, 128.0f);
        row_lab.b[x] = bounded(row_lab.b[x] + planes.b[p] * g, -128.0f, 128.0f);
      }
      lab_d50_planes_to_srgb8(row_lab, row_out);
      for (size_t x = 0; x < side; ++x) {
        // The whole row went through Lab and back, which can round a byte differently, so
        // untouched pixels are restored from the input with the same threshold as above.
        if (mask[y * side + x] <= kHarmonizeUntouchedMask) std::copy_n(in.begin() + 3 * x, 3, row_out.begin() + 3 * x);
      }
    }
  });
  return out;
}

}  // namespace engine
