#include "optimal_group_photo/fast_fusion/fusion_mask_512.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <utility>

#include "live_portrait/border_fade_template.h"
#include "optimal_group_photo/fast_fusion/face_region_mask_512.h"
#include "optimal_group_photo/fast_fusion/plane_filters_512.h"

namespace engine {
namespace {

// The template as the grey fraction of its RGB form, (R + G + B) / 765.
float template_weight(size_t i) {
  const float v = border_fade_template()[i];
  return (v + v + v) / 765.0f;
}

// Where the face region has no pixel above 0.5 (collapsed landmarks) the weight is 1 everywhere. The eroded
// region cannot hold a NaN, so filling the feature hulls (value 1) into it is its maximum with them.
MaskPlane512 face_feather_weight(Landmarks106 landmarks, const MaskPlane512& region) {
  bool any_inside = false;
  for (float v : region) any_inside = any_inside || v > 0.5f;
  if (!any_inside) return MaskPlane512(kFaceSpacePixels, 1.0f);
  MaskPlane512 joined = erode_plane_512(region, 14);
  fill_feature_hulls_512(joined, landmarks);
  box_blur_plane_512_in_place(joined, 22);
  return joined;
}

// The planes are filtered in place: each new 1 MB plane costs more in page faults than a filter over it.
MaskPlane512 landmark_mask_512(Landmarks106 landmarks) {
  const MaskPlane512 region = face_region_mask_512(landmarks);
  MaskPlane512 mask = face_feather_weight(landmarks, region);
  for (size_t i = 0; i < kFaceSpacePixels; ++i) mask[i] = clamp_unit(template_weight(i) * mask[i]);
  dilate_plane_512_in_place(mask, 10);
  box_blur_plane_512_in_place(mask, 12);
  const MaskPlane512 gate = box_blur_plane_512(region, 8);
  for (size_t i = 0; i < kFaceSpacePixels; ++i) mask[i] *= region[i] >= 0.5f ? clamp_unit(gate[i]) : 0.0f;
  return mask;
}

// Shapes `mask` in place into the result's float plane.
FusionMask512 shaped_fusion_mask(MaskPlane512 mask) {
  FusionMask512 out{std::move(mask),
                    Rgb8Image{kFaceSpaceSide, kFaceSpaceSide, std::vector<uint8_t>(kFaceSpacePixels * 3)}};
  tbb::parallel_for(tbb::blocked_range<size_t>(0, kFaceSpaceSide), [&](const tbb::blocked_range<size_t>& rows) {
    for (size_t i = rows.begin() * kFaceSpaceSide; i < rows.end() * kFaceSpaceSide; ++i) {
      const float a = smoothstep01(clamp_unit(out.mask[i]));
      out.mask[i] = a;
      const uint8_t grey = round_to_byte(255.0f * a);
      for (size_t c = 0; c < 3; ++c) out.mask_rgb.pixels[i * 3 + c] = grey;
    }
  });
  return out;
}

}  // namespace

FusionMask512 shape_fusion_mask(std::span<const float> mask) {
  return shaped_fusion_mask(MaskPlane512(mask.begin(), mask.end()));
}

FusionMask512 build_fusion_mask_512(Landmarks106 landmarks, std::optional<std::span<const float>> external_mask) {
  if (external_mask) return shape_fusion_mask(external_mask->first(kFaceSpacePixels));
  return shaped_fusion_mask(landmark_mask_512(landmarks));
}

}  // namespace engine
