/*
 * Rebuilds one rectangle of the edited photo at full resolution. The rectangle is rounded to whole
 * pixels and decoded from the base, then face replacements are fused in, and strokes are applied
 * last so that they act on the fused faces. Ops and strokes arrive in other coordinates and are
 * first moved to the rectangle's own origin, as copies, so the request stays as it was. The result
 * carries packed RGBA pixels along with the origin and size they belong to.
 */
#include "optimal_group_photo/compose/inpaint_fusion_roi.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "image/jpeg/jpeg_inpaint_roi.h"
#include "ogp_retouch/clone_stamp_apply.h"
#include "optimal_group_photo/compose/fuse_face_for_op.h"
#include "optimal_group_photo/compose/fusion_runners.h"
#include "optimal_group_photo/face_detection_transform.h"

namespace engine {

namespace {

// The largest uint32_t, kept as a double because a float would round it up to 4294967296, which no
// longer fits the cast.
constexpr double kRegionMaxValue = 4294967295.0;

// A stroke-space side as the point scale uses it.
float stroke_space_side(float side) { return std::isnan(side) ? 1.0f : std::max(side, 1.0f); }

// The ops with their target faces moved into the region; donors stay where they are.
std::vector<OgpReplaceOp> ops_in_region(std::span<const OgpReplaceOp> ops, uint32_t x0, uint32_t y0) {
  std::vector<OgpReplaceOp> local(ops.begin(), ops.end());
  // The region's origin is taken off: with x0 at 1000, a face at x 1200 ends up at 200.
  for (OgpReplaceOp& op : local) op.target_face = shift_face_detection(op.target_face, float(x0), float(y0));
  return local;
}

std::expected<Rgb8Image, EngineError> unedited_region(const InpaintFusionRoiRequest& request, uint32_t x0,
                                                      uint32_t y0, uint32_t width, uint32_t height) {
  const std::string& path = request.unedited_path.empty() ? request.base_path : request.unedited_path;
  auto decoded = decode_inpaint_roi_jpeg(path, x0, y0, width, height);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return std::move(decoded->image);
}

}  // namespace

// Not a number is handled first, since casting it to an integer is undefined. Otherwise 10.7 gives
// 10 and -3 gives 0.
uint32_t inpaint_region_start(float value) {
  if (std::isnan(value)) return 0;
  return static_cast<uint32_t>(std::min(std::max(std::floor(double(value)), 0.0), kRegionMaxValue));
}

// Rounds the other way from the start, so 10.2 gives 11, and 0 or a negative size gives 1, never
// an empty region.
uint32_t inpaint_region_extent(float value) {
  if (std::isnan(value)) return 1;
  return static_cast<uint32_t>(std::min(std::max(std::ceil(double(value)), 1.0), kRegionMaxValue));
}

std::vector<OgpCloneStampStroke> strokes_in_inpaint_region(const InpaintFusionRoiRequest& request, uint32_t x0,
                                                           uint32_t y0) {
  // Each axis has its own factor. For a photo 4000 wide and strokes given in a space 1000 wide, sx
  // is 4; with x0 at 600, a point at x 200 lands at 800 - 600 = 200.
  const float sx = float(request.full_width) / stroke_space_side(request.stroke_space_width);
  const float sy = float(request.full_height) / stroke_space_side(request.stroke_space_height);
  const auto to_x = [&](float x) { return x * sx - float(x0); };
  const auto to_y = [&](float y) { return y * sy - float(y0); };
  std::vector<OgpCloneStampStroke> out(request.strokes.begin(), request.strokes.end());
  for (OgpCloneStampStroke& stroke : out) {
    for (size_t i = 0; i < stroke.points.size(); ++i) {
      // Points are a flat list of x, y, x, y, so even indexes are x and odd ones y.
      stroke.points[i] = i % 2 == 0 ? to_x(stroke.points[i]) : to_y(stroke.points[i]);
    }
    // A radius is a length, so it is scaled but not shifted: factors 4 and 2 make a radius of 10
    // into 30.
    stroke.brush_radius *= (sx + sy) / 2;
    stroke.source_x = to_x(stroke.source_x);
    stroke.source_y = to_y(stroke.source_y);
  }
  return out;
}

float inpaint_stroke_scale(const InpaintFusionRoiRequest& request) {
  // Written as a negation so that a side that is not a number also gives 1.
  if (!(request.stroke_space_width > 0 && request.stroke_space_height > 0)) return 1.0f;
  return (float(request.full_width) / request.stroke_space_width +
          float(request.full_height) / request.stroke_space_height) /
         2;
}

std::expected<bridge::OgpInpaintFusionRoiResult, EngineError> compose_inpaint_fusion_roi(
    const InpaintFusionRoiRequest& request, const ReplaceOpFusion& fusion) {
  const uint32_t x0 = inpaint_region_start(request.roi.x);
  const uint32_t y0 = inpaint_region_start(request.roi.y);
  const uint32_t width = inpaint_region_extent(request.roi.width);
  const uint32_t height = inpaint_region_extent(request.roi.height);
  auto region = decode_inpaint_roi_jpeg(request.base_path, x0, y0, width, height);
  if (!region) return std::unexpected(std::move(region.error()));
  // Moves out only the image; the decoded_from_roi flag stays in region and is read for the
  // result.
  Rgb8Image canvas = std::move(region->image);
  if (!request.ops.empty()) {
    // The faces already stand in the region's own full-resolution pixels: scale 1, no size read.
    const std::vector<OgpReplaceOp> local = ops_in_region(request.ops, x0, y0);
    auto fused = fuse_export(
        FuseExportRequest{canvas, local, request.base_path, {}, FusionBudgetLimits{}, std::pair{1.0f, 1.0f}}, fusion);
    if (!fused) return std::unexpected(std::move(fused.error()));
    canvas = std::move(*fused);
  }
  if (!request.strokes.empty()) {
    std::optional<Rgb8Image> unedited;
    // The second decode is paid for only when some stroke restores earlier pixels; otherwise a
    // null pointer goes to the stamp code.
    if (std::ranges::any_of(request.strokes, stroke_needs_restore_source)) {
      // Asks for the canvas's actual size rather than the requested one, so that both images are
      // addressed by the same pixel positions.
      auto decoded = unedited_region(request, x0, y0, canvas.width, canvas.height);
      if (!decoded) return std::unexpected(std::move(decoded.error()));
      unedited = std::move(*decoded);
    }
    const auto scaled = strokes_in_inpaint_region(request, x0, y0);
    apply_clone_stamp_strokes(canvas, unedited ? &*unedited : nullptr, scaled, inpaint_stroke_scale(request));
  }
  return bridge::OgpInpaintFusionRoiResult{clone_stamp_pack_rgba(canvas), x0, y0, canvas.width, canvas.height,
                                           region->decoded_from_roi};
}

std::expected<bridge::OgpInpaintFusionRoiResult, EngineError> prepare_inpaint_fusion_roi(
    const std::string& base_path, const std::string& unedited_path, uint32_t full_width, uint32_t full_height,
    float stroke_space_width, float stroke_space_height, const bridge::FaceBox& roi,
    const std::vector<OgpReplaceOp>& ops, const std::vector<OgpCloneStampStroke>& strokes) {
  // The request holds references and spans into these arguments, so it must not outlive this call.
  return compose_inpaint_fusion_roi(InpaintFusionRoiRequest{base_path, unedited_path, full_width, full_height,
                                                            stroke_space_width, stroke_space_height, roi, ops, strokes},
                                    replace_op_fusion());
}

}  // namespace engine
