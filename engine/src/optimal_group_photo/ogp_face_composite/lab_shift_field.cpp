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
  tbb::parallel_for(tbb::blocked_range<size_t>(0, kFaceSpaceSide), [&](const tbb::blocked_range<size_t>& rows) {
    for (size_t p = rows.begin() * kFaceSpaceSide; p < rows.end() * kFaceSpaceSide; ++p) {
      const uint8_t* in = source.pixels.data() + p * 3;
      uint8_t* o = out.pixels.data() + p * 3;
      if (mask[p] <= kHarmonizeUntouchedMask) {
        std::copy(in, in + 3, o);
        continue;
      }
      const float g = harmonize_mask_gain(mask[p]);
      const LabD50 lab = srgb8_to_lab_d50(in);
      const auto rgb = lab_d50_to_srgb8({bounded(lab.l + planes.l[p] * g, 0.0f, 100.0f),
                                         bounded(lab.a + planes.a[p] * g, -128.0f, 128.0f),
                                         bounded(lab.b + planes.b[p] * g, -128.0f, 128.0f)});
      std::copy(rgb.begin(), rgb.end(), o);
    }
  });
  return out;
}

}  // namespace engine
