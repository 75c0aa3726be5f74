/*
 * Carries an image point back into face space by inverting the affine, rounds it to a pixel, and
 * reads a class mask there; any point that can't be placed samples as 0.
 */
#include "portrait_retouching/shared/face_parsing_entry.h"

#include <cmath>
#include <cstddef>

namespace engine {

namespace {

constexpr float kFaceAffineMinDeterminant = 1e-6f;

// A face-space coordinate after rounding, or -1 when it falls outside 0..511 (NaN included).
long face_space_index(float coordinate) {
  const float rounded = std::round(coordinate);
  if (!(rounded >= 0.0f && rounded <= static_cast<float>(kFaceSpaceSide - 1))) return -1;
  return static_cast<long>(rounded);
}

}  // namespace

std::optional<std::size_t> face_space_pixel(const FaceParsingEntry& entry, float x, float y) {
  if (entry.affine.size() != 6) return std::nullopt;
  const auto& m = entry.affine;
  const float a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5];
  const float det = a * e - b * d;
  // The negated comparison also rejects a NaN determinant, before the divisions below.
  if (!(std::fabs(det) >= kFaceAffineMinDeterminant)) return std::nullopt;
  // With scale 2 and shift (100, 50), det is 4 and the point (110, 60) gives u = 2 × 10 / 4 = 5
  // and v = 5, so place 5 × 512 + 5 = 2565.
  const long u = face_space_index((e * (x - c) - b * (y - f)) / det);
  const long v = face_space_index((a * (y - f) - d * (x - c)) / det);
  if (u < 0 || v < 0) return std::nullopt;
  return static_cast<std::size_t>(v) * kFaceSpaceSide + static_cast<std::size_t>(u);
}

float sample_face_mask_512(const FaceParsingEntry& entry, uint32_t class_id, float x, float y) {
  const auto found = entry.masks.find(class_id);
  if (found == entry.masks.end()) return 0.0f;
  const std::optional<std::size_t> index = face_space_pixel(entry, x, y);
  // The size check keeps a mask shorter than 512 × 512 from being read past its end.
  return index && *index < found->second.size() ? found->second[*index] : 0.0f;
}

}  // namespace engine
