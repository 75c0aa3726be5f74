/*
 * Supplies the skin and body masks so that they follow the current warp. The context keeps only
 * unwarped masks; each request copies one and carries the copy through the face and hair fields,
 * so new fields take effect without building a mask again.
 */
#include "portrait_retouching/orchestration/skin_masks.h"

#include <optional>
#include <utility>

#include "portrait_retouching/face_reshaping/displacement_field_ops.h"
#include "portrait_retouching/shared/face_protect_mask.h"
#include "portrait_retouching/shared/skin_mask.h"
#include "runtime/huge_pages.h"

namespace engine {
namespace {

// A copy in huge pages: the plain copy of a photo-sized mask faults in small pages, several times slower.
FloatGrid advised_grid_copy(const FloatGrid& grid) {
  FloatGrid copy;
  copy.rows = grid.rows;
  copy.cols = grid.cols;
  copy.values = advised_copy(grid.values);
  return copy;
}

bool grid_has_size(const FloatGrid& grid, uint32_t width, uint32_t height) {
  return grid.rows == height && grid.cols == width;
}

}  // namespace

std::expected<FloatGrid, std::string> skin_mask_for_size(PipelineContext& context, uint32_t width, uint32_t height) {
  if (!context.skin_mask || !grid_has_size(*context.skin_mask, width, height)) {
    const std::optional<FloatNdArray>& segmentation = context.inference_cache.skin_seg;
    // Returning here, or on a build error below, leaves a kept mask of another size in place; it
    // is replaced only after a successful build.
    if (!segmentation) return std::unexpected(std::string("无 skin_mask"));
    std::expected<FloatGrid, std::string> built = skin_mask_from_segmentation(*segmentation, width, height);
    if (!built) return std::unexpected(std::move(built.error()));
    context.skin_mask = std::move(*built);
  }
  return warp_mask_through_fields(advised_grid_copy(*context.skin_mask), context);
}

FloatGrid warp_mask_through_fields(FloatGrid mask, const PipelineContext& context) {
  // Each field reads the result of the one before, so two face fields and two hair fields resample
  // the mask four times. Without fields the mask comes back unchanged.
  for (const DisplacementField& field : context.face_fields) mask = remap_map_through_field(std::move(mask), field);
  for (const DisplacementField& field : context.hair_fields) mask = remap_map_through_field(std::move(mask), field);
  return mask;
}

FloatGrid body_mask_for_skin(PipelineContext& context, const FloatGrid& skin_mask) {
  const auto width = static_cast<uint32_t>(skin_mask.cols);
  const auto height = static_cast<uint32_t>(skin_mask.rows);
  // The Warp stage fills the same slot for its body flow. When the faces give no mask the slot
  // stays empty, body_skin_mask gets an empty protect, and the next call tries again.
  if (!context.protect_mask || !grid_has_size(*context.protect_mask, width, height))
    context.protect_mask = face_protect_mask(context.inference_cache.faces, width, height);
  std::optional<FloatGrid> protect;
  if (context.protect_mask) protect = warp_mask_through_fields(advised_grid_copy(*context.protect_mask), context);
  return body_skin_mask(protect, skin_mask);
}

}  // namespace engine
