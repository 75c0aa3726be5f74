/*
 * Looks up one class in a face's parsing, hands it with the affine to the CPU mask expansion, and
 * moves the resulting values into a grid of the requested size.
 */
#include "portrait_retouching/shared/face_class_mask.h"

#include "gpu/mask_expansion.h"

namespace engine {

std::optional<FloatGrid> face_class_mask(const RetouchFace& face, uint32_t class_id, uint32_t width, uint32_t height) {
  if (!face.parsing || width == 0 || height == 0) return std::nullopt;
  const auto found = face.parsing->masks.find(class_id);
  if (found == face.parsing->masks.end()) return std::nullopt;
  AlignedFaceMasks aligned;
  aligned.affine = face.parsing->affine;
  // Copies this class's mask alone, so the batch holds a single entry.
  aligned.masks.emplace(class_id, found->second);
  std::optional<std::vector<float>> values = expand_mask_batch_cpu(aligned, class_id, width, height);
  if (!values) return std::nullopt;
  FloatGrid grid;
  grid.rows = height;
  grid.cols = width;
  grid.values = std::move(*values);
  return grid;
}

}  // namespace engine
