/*
 * Cuts a face out of a photo as a 112 × 112 RGBA float image, by one of two routes. With key
 * points, the photo-to-template transform is inverted and each output pixel is looked up in the
 * photo; without them, the detector's box is clamped, copied out and stretched. Both routes read
 * four-channel float samples, so the photo is converted before they split.
 */
#include "face/recognition/aligned_face.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "face/recognition/arcface_template.h"
#include "image/pixel_convert.h"
#include "image/resample.h"

namespace engine {
namespace {

// The box's pixels of an RGBA32F photo as floats, stretched to 112 × 112.
DecodedImage stretch_box(const DecodedImage& photo, const PixelRect& rect) {
  const std::vector<float>& samples = photo.f32();
  std::vector<float> cut(size_t{rect.width} * rect.height * 4);
  for (uint32_t y = 0; y < rect.height; ++y) {
    // Rows are copied without bounds checks, so the rectangle must lie inside the photo;
    // face_box_pixels guarantees that.
    const auto from = samples.begin() + static_cast<ptrdiff_t>((size_t{rect.y + y} * photo.width + rect.x) * 4);
    std::copy_n(from, size_t{rect.width} * 4, cut.begin() + static_cast<ptrdiff_t>(size_t{y} * rect.width * 4));
  }
  return DecodedImage{kAlignedFaceSide, kAlignedFaceSide, PixelLayout::RGBA32F,
                      resample_f32(cut, rect.width, rect.height, 4, kAlignedFaceSide, kAlignedFaceSide,
                                   ResampleFilter::Lanczos3)};
}

// The comparison is false for NaN, which therefore falls to 1 along with zero and negative sizes.
uint32_t box_extent(float size) { return saturate_u32(std::ceil(size >= 1.0f ? size : 1.0f)); }

}  // namespace

EngineError invalid_photo_size(uint32_t width, uint32_t height) {
  return EngineError{fmt::format("图片尺寸非法: {}x{}", width, height), {}};
}

PixelRect face_box_pixels(const FaceBox& box, uint32_t width, uint32_t height) {
  // Width and height must be at least 1, or the subtraction wraps round and the clamp no longer
  // limits anything.
  const uint32_t x = std::min(saturate_u32(std::floor(std::max(box.x, 0.0f))), width - 1);
  const uint32_t y = std::min(saturate_u32(std::floor(std::max(box.y, 0.0f))), height - 1);
  // In a photo 100 wide, a box at x = 95.7 with width 10.2 starts at 95; its extent rounds up to
  // 11 and is cut to the 5 columns left.
  return {x, y, std::max(std::min(box_extent(box.width), width - x), 1u),
          std::max(std::min(box_extent(box.height), height - y), 1u)};
}

std::expected<AffineMatrix, EngineError> aligned_face_to_photo(const FaceLandmark& landmark) {
  // The estimated transform leads from photo to face, but the warp walks over face pixels and
  // needs the opposite direction, hence the inversion. Key points whose transform has no inverse
  // end in the error below.
  auto to_face = similarity_to_template(landmark, kArcFaceTemplate112);
  if (!to_face) return std::unexpected(std::move(to_face.error()));
  if (auto inverse = invert_affine(*to_face)) return *inverse;
  return std::unexpected(EngineError{"无法创建投影矩阵", {}});
}

std::expected<DecodedImage, EngineError> crop_face_box(const DecodedImage& photo, const FaceBox& box,
                                                       const std::optional<FaceLandmark>& landmark) {
  if (photo.width == 0 || photo.height == 0) return std::unexpected(invalid_photo_size(photo.width, photo.height));
  if (photo.layout != PixelLayout::RGBA32F) {
    // Recurses once at most: the converted copy has the layout tested for above.
    return crop_face_box(convert_layout(photo, PixelLayout::RGBA32F), box, landmark);
  }
  if (!landmark) return stretch_box(photo, face_box_pixels(box, photo.width, photo.height));
  const auto to_photo = aligned_face_to_photo(*landmark);
  if (!to_photo) return std::unexpected(to_photo.error());
  const std::vector<float>& samples = photo.f32();
  // The warp calls this reader only for coordinates it has already found inside the photo, so the
  // copy needs no check of its own.
  return warp_aligned_face(*to_photo, photo.width, photo.height, [&](uint32_t x, uint32_t y, float* rgba) {
    std::copy_n(samples.begin() + static_cast<ptrdiff_t>((size_t{y} * photo.width + x) * 4), 4, rgba);
  });
}

}  // namespace engine
