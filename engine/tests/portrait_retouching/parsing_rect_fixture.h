// Parsing masks drawn as image rectangles for an entry whose affine only scales (image = face space / k).
#pragma once

#include <cstddef>
#include <cstdint>

#include "portrait_retouching/shared/face_parsing_entry.h"

namespace engine::testing {

struct ParsingRect {
  int x0;
  int y0;
  int x1;  // exclusive
  int y1;
};

// An entry without masks whose face space is k times the image scale.
inline FaceParsingEntry scaled_parsing_entry(int k) {
  const float s = 1.0f / static_cast<float>(k);
  return FaceParsingEntry{{s, 0.0f, 0.0f, 0.0f, s, 0.0f}, {}};
}

// Sets the face-space pixels that show the image rectangle when face space is k times the image scale;
// the class's 512 × 512 mask is created when missing.
inline void draw_parsing_rect(FaceParsingEntry& entry, uint32_t id, ParsingRect r, int k) {
  auto& mask = entry.masks[id];
  mask.resize(std::size_t{kFaceSpaceSide} * kFaceSpaceSide, 0.0f);
  const int side = static_cast<int>(kFaceSpaceSide);
  for (int v = k * r.y0; v < k * r.y1; ++v)
    for (int u = k * r.x0; u < k * r.x1; ++u)
      if (u >= 0 && v >= 0 && u < side && v < side) mask[static_cast<std::size_t>(v) * kFaceSpaceSide + static_cast<std::size_t>(u)] = 1.0f;
}

}  // namespace engine::testing
