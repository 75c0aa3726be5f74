/*
 * Turns a face in a photo into the square input of side kAlignedFaceSide by one of two routes.
 * With landmarks the photo is sampled through the alignment transform; without them the face box
 * is cut out and resized, so the face is not straightened.
 */
#include "face/alignment/crop_align_face_112.h"

#include "face/alignment/resize_for_model_input.h"
#include "face/recognition/aligned_face.h"

namespace engine {
namespace {

Rgb8Image cut_rect(const Rgb8Image& photo, const PixelRect& rect) {
  Rgb8Image cut{rect.width, rect.height, std::vector<uint8_t>(size_t{rect.width} * rect.height * 3)};
  for (uint32_t y = 0; y < rect.height; ++y) {
    // The rectangle must lie inside the photo, as nothing is clipped here. In a photo 100 wide, a
    // rectangle at (10, 5) starts at byte (5 · 100 + 10) · 3 = 1530.
    const auto from = photo.pixels.begin() + static_cast<ptrdiff_t>((size_t{rect.y + y} * photo.width + rect.x) * 3);
    std::copy_n(from, size_t{rect.width} * 3, cut.pixels.begin() + static_cast<ptrdiff_t>(size_t{y} * rect.width * 3));
  }
  return cut;
}

}  // namespace

std::expected<DecodedImage, EngineError> crop_align_face_112(const Rgb8Image& photo, const FaceBox& box,
                                                             const std::optional<FaceLandmark>& landmark) {
  if (photo.width == 0 || photo.height == 0) return std::unexpected(invalid_photo_size(photo.width, photo.height));
  if (!landmark) {
    const Rgb8Image cut = cut_rect(photo, face_box_pixels(box, photo.width, photo.height));
    return resize_for_model_input(cut, kAlignedFaceSide, kAlignedFaceSide, ResampleFilter::Lanczos3);
  }
  const auto to_photo = aligned_face_to_photo(*landmark);
  if (!to_photo) return std::unexpected(to_photo.error());
  // The callback supplies source pixels as floats from 0 to 1, with alpha 1 because the photo is
  // opaque.
  return warp_aligned_face(*to_photo, photo.width, photo.height, [&](uint32_t x, uint32_t y, float* rgba) {
    const uint8_t* pixel = photo.pixels.data() + (size_t{y} * photo.width + x) * 3;
    for (size_t c = 0; c < 3; ++c) rgba[c] = static_cast<float>(pixel[c]) / 255.0f;
    rgba[3] = 1.0f;
  });
}

}  // namespace engine
