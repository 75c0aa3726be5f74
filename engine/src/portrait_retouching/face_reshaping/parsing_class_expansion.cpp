/*
 * Selects the requested classes a parsing entry holds, expands them together over one shared
 * window, and wraps each result as a ClassMask placed inside the full image size.
 */
#include "portrait_retouching/face_reshaping/parsing_class_expansion.h"

#include "gpu/mask_expansion.h"

namespace engine {

FaceClassMap expand_parsing_classes(const FaceParsingEntry& entry, std::span<const uint64_t> ids, uint32_t width,
                                    uint32_t height, float scale) {
  FaceClassMap out;
  if (width == 0 || height == 0) return out;
  AlignedFaceMasks aligned;
  aligned.affine = entry.affine;
  // Scaling every coefficient, translation included, scales the mapped point: (400, 200) becomes
  // (100, 50) at 0.25.
  for (float& m : aligned.affine) m *= scale;
  for (uint64_t id : ids) {
    const auto found = entry.masks.find(static_cast<uint32_t>(id));
    if (found != entry.masks.end()) aligned.masks.emplace(id, found->second);
  }
  if (aligned.masks.empty()) return out;
  WindowedPhotoMasks expanded = expand_mask_window(aligned, ids, width, height);
  const MaskPlaneWindow& w = expanded.window;
  for (auto& [id, values] : expanded.masks) {
    // A plane that doesn't fill the window would be indexed wrongly, so it is dropped.
    if (values.size() != std::size_t{w.width} * w.height) continue;
    FloatGrid held;
    held.rows = w.height;
    held.cols = w.width;
    held.values = std::move(values);
    out.emplace(id, ClassMask(std::move(held), w.left, w.top, width, height));
  }
  return out;
}

}  // namespace engine
