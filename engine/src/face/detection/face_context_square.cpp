/*
 * Chooses a square of context around a face box and cuts it from the photo as a 1024 × 1024 byte
 * image. face_context_square does the geometry, and crop_context pairs the cut with the square's
 * position so that ROI pixels can be mapped back to the photo.
 */
#include "face/detection/face_context_square.h"

#include <algorithm>
#include <cmath>

#include "runtime/saturating_cast.h"

namespace engine {
namespace {

constexpr float kMinPad = 16.0f;
constexpr uint32_t kMinSide = 48;

uint32_t square_side(const FaceBox& box) {
  const float larger = std::fmax(box.width, box.height);
  const float pad = std::fmax(larger / 2.0f, kMinPad);
  // Works out as the larger side plus twice the pad: a larger side of 100 gives 200, one of 20
  // gives 20 + 32 = 52.
  const float side = std::ceil(2.0f * std::fmax(box.width / 2.0f + pad, box.height / 2.0f + pad));
  // fmax also turns a NaN side into 1, which the caller then raises to kMinSide.
  return saturate_u32(std::fmax(side, 1.0f));
}

// The origin along one axis: centred on the box, then pushed back inside [0, limit].
uint32_t square_origin(float start, float length, uint32_t side, uint32_t limit) {
  // Signed, since a box near the left or top edge gives a negative origin before the clamp. With
  // start 900, length 100, side 200 and limit 1000 the origin is 850, then pushed back to 800.
  int64_t origin = saturate_i64(std::round(start + length / 2.0f - static_cast<float>(side) / 2.0f));
  if (origin + int64_t{side} > int64_t{limit}) origin = int64_t{limit} - side;
  if (origin < 1) origin = 0;
  return static_cast<uint32_t>(origin);
}

template <class Image, class Crop, class ToRgb8>
std::expected<FaceRoiCrop, EngineError> crop_context(const Image& image, const DetectedFace& face, Crop crop,
                                                     ToRgb8 to_rgb) {
  // The square already fits the photo, so the crop's own clipping leaves it alone and the side
  // returned is the side cut. An empty photo gives side 0, which the crop rejects.
  const SquareRegion square = face_context_square(image.width, image.height, face.box);
  auto cut = crop(image, square);
  if (!cut) return std::unexpected(std::move(cut.error()));
  return FaceRoiCrop{to_rgb(std::move(*cut)), square.x, square.y, square.side};
}

}  // namespace

SquareRegion face_context_square(uint32_t image_width, uint32_t image_height, const FaceBox& box) {
  // The photo's sides are applied last, so they override kMinSide: a photo 40 pixels high gets a
  // side of 40 at most.
  const uint32_t side = std::min({std::max(square_side(box), kMinSide), image_width, image_height});
  const uint32_t left = square_origin(box.x, box.width, side, image_width);
  const uint32_t top = square_origin(box.y, box.height, side, image_height);
  const uint32_t fitted = std::min({side, std::max(image_width - left, 1u), std::max(image_height - top, 1u)});
  return {left, top, fitted};
}

std::expected<FaceRoiCrop, EngineError> crop_face_context_square(const DecodedImage& image, const DetectedFace& face) {
  return crop_context(image, face, crop_square_to_1024, [](DecodedImage&& d) { return to_rgb8(std::move(d)); });
}

std::expected<FaceRoiCrop, EngineError> crop_face_context_square(const Rgb8Image& image, const DetectedFace& face) {
  return crop_context(image, face, crop_square_to_1024_rgb8, [](Rgb8Image&& r) { return std::move(r); });
}

}  // namespace engine
