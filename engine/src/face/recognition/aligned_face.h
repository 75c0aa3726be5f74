// The aligned 112 × 112 face that recognition and quality read: RGBA floats, colour 0..1, alpha 1 inside
// the photo and transparent black where the template reaches beyond it.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>

#include "face/alignment/affine_transform.h"
#include "face/detection/detected_face.h"
#include "image/decoded_image.h"
#include "image/jpeg/jpeg_size_rules.h"
#include "runtime/engine_error.h"
#include "runtime/saturating_cast.h"

namespace engine {

inline constexpr uint32_t kAlignedFaceSide = 112;

// The face of an RGBA32F photo (other layouts are converted first). With key points: the similarity
// transform to the 112-pixel template, each output pixel mapped back and truncated toward zero to the
// photo pixel it copies (no interpolation). Without: the box clamped to the photo, stretched to 112 × 112
// with Lanczos3. Errors: "图片尺寸非法: {}x{}" for an empty photo, the alignment's.
std::expected<DecodedImage, EngineError> crop_face_box(const DecodedImage& photo, const FaceBox& box,
                                                       const std::optional<FaceLandmark>& landmark);

// --- shared by the float and the 8-bit crop ---

// The box's pixels inside a width × height photo (both at least 1): origin floored and kept inside,
// size ceiled (at least 1, a NaN counting as 1) and cut at the photo's edge.
PixelRect face_box_pixels(const FaceBox& box, uint32_t width, uint32_t height);

// The map from aligned-face pixels back to photo pixels. Errors: the alignment's, "无法创建投影矩阵".
std::expected<AffineMatrix, EngineError> aligned_face_to_photo(const FaceLandmark& landmark);

EngineError invalid_photo_size(uint32_t width, uint32_t height);

// Fills the 112 × 112 RGBA32F face: output pixel (i, j) copies read(x, y, rgba) of the photo pixel its
// mapped position truncates to, when that lies inside width × height.
template <class ReadPixel>
DecodedImage warp_aligned_face(const AffineMatrix& to_photo, uint32_t width, uint32_t height, ReadPixel&& read) {
  constexpr size_t kSide = kAlignedFaceSide;
  DecodedImage face{kAlignedFaceSide, kAlignedFaceSide, PixelLayout::RGBA32F, std::vector<float>(kSide * kSide * 4)};
  float* out = face.f32().data();
  for (uint32_t j = 0; j < kSide; ++j) {
    for (uint32_t i = 0; i < kSide; ++i, out += 4) {
      const float fi = static_cast<float>(i);
      const float fj = static_cast<float>(j);
      const float x = to_photo[0] * fi + to_photo[1] * fj + to_photo[2];
      const float y = to_photo[3] * fi + to_photo[4] * fj + to_photo[5];
      // Toward zero: a position just left of or above the photo still lands on its first pixel.
      const int64_t px = saturate_i64(x);
      const int64_t py = saturate_i64(y);
      if (px < 0 || py < 0 || px >= width || py >= height) continue;
      read(static_cast<uint32_t>(px), static_cast<uint32_t>(py), out);
    }
  }
  return face;
}

}  // namespace engine
