#include "portrait_retouching/face_reshaping/parsing_class_expansion.h"

#include "gpu/mask_expansion.h"

namespace engine {

FaceClassMap expand_parsing_classes(const FaceParsingEntry& entry, std::span<const uint64_t> ids, uint32_t width,
                                    uint32_t height, float scale) {
  FaceClassMap out;
  if (width == 0 || height == 0) return out;
  AlignedFaceMasks aligned;
  aligned.affine = entry.affine;
  for (float& m : aligned.affine) m *= scale;
  for (uint64_t id : ids) {
    const auto found = entry.masks.find(static_cast<uint32_t>(id));
    if (found != entry.masks.end()) aligned.masks.emplace(id, found->second);
  }
  if (aligned.masks.empty()) return out;
  PhotoMasks expanded = expand_mask_batch(aligned, ids, width, height);
  for (auto& [id, values] : expanded) {
    if (values.size() != std::size_t{width} * height) continue;
    FloatGrid grid;
    grid.rows = height;
    grid.cols = width;
    grid.values = std::move(values);
    out.emplace(id, std::move(grid));
  }
  return out;
}

}  // namespace engine
