#include "optimal_group_photo/fast_fusion/fusion_mask_512.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>

#include "live_portrait/border_fade_template.h"
#include "optimal_group_photo/fast_fusion/face_region_mask_512.h"
#include "optimal_group_photo/fast_fusion/plane_filters_512.h"

namespace engine {
namespace {

// The template as the grey fraction of its RGB form, (R + G + B) / 765.
float template_weight(std::span<const uint8_t> fade, size_t i) {
  const float v = fade[i];
  return (v + v + v) / 765.0f;
}

// The feather weight written into `weight`: where the face region is empty (collapsed landmarks) 1 everywhere.
// The region, its erosion and the feature hulls are 0/1 planes, kept as bytes; the filters give the values the
// float planes would.
void write_face_feather_weight(MaskPlane512& weight, Landmarks106 landmarks, const BinaryPlane512& region) {
  if (std::find(region.begin(), region.end(), uint8_t{1}) == region.end()) {
    weight.assign(kFaceSpacePixels, 1.0f);
    return;
  }
  BinaryPlane512 joined = region;
  erode_binary_plane_512_in_place(joined, 14);
  fill_feature_hulls_512(joined, landmarks);
  box_blur_binary_plane_512(joined, 22, weight);
}

// The planes are filtered in place, the hard masks kept as bytes and the result written into `mask`: each new
// 1 MB plane costs more in page faults than a filter over it.
void write_landmark_mask_512(MaskPlane512& mask, Landmarks106 landmarks) {
  const BinaryPlane512 region = face_region_binary_512(landmarks);
  write_face_feather_weight(mask, landmarks, region);
  const std::span<const uint8_t> fade = border_fade_template();
  for (size_t i = 0; i < kFaceSpacePixels; ++i) mask[i] = clamp_unit(template_weight(fade, i) * mask[i]);
  dilate_plane_512_in_place(mask, 10);
  box_blur_plane_512_in_place(mask, 12);
  MaskPlane512 gate;
  box_blur_binary_plane_512(region, 8, gate);
  for (size_t i = 0; i < kFaceSpacePixels; ++i) mask[i] *= region[i] != 0 ? clamp_unit(gate[i]) : 0.0f;
}

// Shapes `out.mask` in place and writes its grey RGB copy.
void shape_in_place(FusionMask512& out) {
  out.mask_rgb.width = kFaceSpaceSide;
  out.mask_rgb.height = kFaceSpaceSide;
  out.mask_rgb.pixels.resize(kFaceSpacePixels * 3);
  tbb::parallel_for(tbb::blocked_range<size_t>(0, kFaceSpaceSide), [&](const tbb::blocked_range<size_t>& rows) {
    for (size_t i = rows.begin() * kFaceSpaceSide; i < rows.end() * kFaceSpaceSide; ++i) {
      const float a = smoothstep01(clamp_unit(out.mask[i]));
      out.mask[i] = a;
      const uint8_t grey = round_to_byte(255.0f * a);
      for (size_t c = 0; c < 3; ++c) out.mask_rgb.pixels[i * 3 + c] = grey;
    }
  });
}

}  // namespace

FusionMask512 shape_fusion_mask(std::span<const float> mask) {
  FusionMask512 out{MaskPlane512(mask.begin(), mask.end()), {}};
  shape_in_place(out);
  return out;
}

void build_fusion_mask_512_into(FusionMask512& out, Landmarks106 landmarks,
                                std::optional<std::span<const float>> external_mask) {
  if (external_mask) {
    const std::span<const float> values = external_mask->first(kFaceSpacePixels);
    out.mask.assign(values.begin(), values.end());
  } else {
    write_landmark_mask_512(out.mask, landmarks);
  }
  shape_in_place(out);
}

FusionMask512 build_fusion_mask_512(Landmarks106 landmarks, std::optional<std::span<const float>> external_mask) {
  FusionMask512 out;
  build_fusion_mask_512_into(out, landmarks, external_mask);
  return out;
}

}  // namespace engine
