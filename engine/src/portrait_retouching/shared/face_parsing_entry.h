// One face's parsing masks in its 512 × 512 face space with the affine that carries that space into the
// image, and the point lookup into them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace engine {

inline constexpr uint32_t kFaceSpaceSide = 512;

struct FaceParsingEntry {
  // [a b c; d e f], face-space pixels to image pixels. Held as a list: an entry that does not carry
  // exactly six values samples as empty.
  std::vector<float> affine;
  // Class id to its 512 × 512 mask, row-major; only classes that occur.
  std::map<uint32_t, std::vector<float>> masks;
  bool operator==(const FaceParsingEntry&) const = default;
};

// The class's mask value at the face-space pixel nearest to the image point (x, y) (halves away from
// zero); 0 without that class, without a usable affine (not six values, |det| < 1e-6), or outside the
// face space.
float sample_face_mask_512(const FaceParsingEntry& entry, uint32_t class_id, float x, float y);

// The place (row × 512 + column) of the face-space pixel nearest to the image point (x, y), the one
// sample_face_mask_512 reads; nothing without a usable affine or outside the face space. For a pass that
// reads several classes at each point.
std::optional<std::size_t> face_space_pixel(const FaceParsingEntry& entry, float x, float y);

}  // namespace engine
