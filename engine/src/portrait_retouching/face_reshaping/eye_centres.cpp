/*
 * Finds the two eye centres from parsing classes or landmarks, switching source for both eyes
 * together so that a pair never mixes the two.
 */
#include "portrait_retouching/face_reshaping/eye_centres.h"

#include <optional>

#include "portrait_retouching/face_reshaping/face_geometry.h"

namespace engine {
namespace {

WarpPoint landmark_mean(std::span<const WarpPoint> lm, std::initializer_list<std::size_t> indices) {
  WarpPoint sum;
  for (std::size_t k : indices) sum = sum + lm[k];
  return sum / static_cast<float>(indices.size());
}

}  // namespace

EyeCentres face_eye_centres(const FaceClassMap* classes, std::span<const WarpPoint> landmarks, uint32_t width,
                            uint32_t height) {
  // The landmarks are read before any class is looked at, so the span must reach index 94 even
  // when the classes are used.
  const EyeCentres fromLandmarks{landmark_mean(landmarks, {33, 35, 39, 40}), landmark_mean(landmarks, {87, 89, 93, 94})};
  const ClassMask* four = image_sized_class(classes, 4, width, height);
  const ClassMask* five = image_sized_class(classes, 5, width, height);
  if (width == 0 || height == 0 || !four || !five) return fromLandmarks;
  const auto c4 = mask_weighted_centroid(*four);
  const auto c5 = mask_weighted_centroid(*five);
  if (!c4 || !c5) return fromLandmarks;
  const WarpPoint firstRing = landmark_mean(landmarks, {33, 34, 35, 36, 37, 38, 39, 40, 41, 42});
  // Only distances to the first eye's ring are compared; a tie keeps class 4 as the first eye.
  if (length(*c4 - firstRing) <= length(*c5 - firstRing)) return {*c4, *c5};
  return {*c5, *c4};
}

}  // namespace engine
