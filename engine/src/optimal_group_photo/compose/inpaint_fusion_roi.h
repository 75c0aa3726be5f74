// The region of a group photo that an AI repaint sends out, as the user sees it: only that rectangle of the
// working base decoded, the face replacements that touch it fused in at full resolution, then the strokes.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "bridge/records/face.h"
#include "bridge/records/group_photo_edit.h"
#include "optimal_group_photo/compose/replace_layer.h"

namespace engine {

using OgpCloneStampStroke = bridge::OgpCloneStampStroke;

struct InpaintFusionRoiRequest {
  const std::string& base_path;
  const std::string& unedited_path;  // what restoring strokes read; empty: the base
  uint32_t full_width = 0;           // the photo's full size, only to scale the strokes
  uint32_t full_height = 0;
  float stroke_space_width = 0;  // the space the strokes are given in
  float stroke_space_height = 0;
  bridge::FaceBox roi;  // full-resolution pixels
  std::span<const OgpReplaceOp> ops;
  std::span<const OgpCloneStampStroke> strokes;
};

// The region's left or top edge: floored, within 0..4294967295; not a number gives 0.
uint32_t inpaint_region_start(float value);
// The region's width or height: rounded up, at least 1 and saturating; not a number gives 1.
uint32_t inpaint_region_extent(float value);

// The strokes in the region's own pixels: points and source from stroke space to full size less the region's
// origin, radii by the mean of the two factors (a stroke-space side below 1, or not a number, counts as 1).
std::vector<OgpCloneStampStroke> strokes_in_inpaint_region(const InpaintFusionRoiRequest& request, uint32_t x0,
                                                           uint32_t y0);
// The blur strokes' scale: the mean of the full size over the raw stroke space, 1 unless both sides are above 0.
float inpaint_stroke_scale(const InpaintFusionRoiRequest& request);

std::expected<bridge::OgpInpaintFusionRoiResult, EngineError> compose_inpaint_fusion_roi(
    const InpaintFusionRoiRequest& request, const ReplaceOpFusion& fusion);

// The bridge function.
std::expected<bridge::OgpInpaintFusionRoiResult, EngineError> prepare_inpaint_fusion_roi(
    const std::string& base_path, const std::string& unedited_path, uint32_t full_width, uint32_t full_height,
    float stroke_space_width, float stroke_space_height, const bridge::FaceBox& roi,
    const std::vector<OgpReplaceOp>& ops, const std::vector<OgpCloneStampStroke>& strokes);

}  // namespace engine
