/*
 * Finds faces at a fixed working scale. The image is enlarged or reduced until its shorter side is
 * 640, the detector runs on that copy, and the results are divided by the same factor to return to
 * the input's pixels.
 */
#include "face_restoration/restoration_detection.h"

#include <algorithm>
#include <cmath>

#include "face/detection/face_detection.h"
#include "image/resample.h"

namespace engine {
namespace {

constexpr float kDetectionThreshold = 0.5f;
constexpr double kDetectionShortSide = 640.0;

void divide(FacePoint& p, float scale) { p = {p.x / scale, p.y / scale}; }

uint32_t scaled(uint32_t side, double k) {
  // At least 1, so that a very narrow image never scales to an empty side.
  return static_cast<uint32_t>(std::max<long long>(1, std::llround(static_cast<double>(side) * k)));
}

}  // namespace

DetectedFace face_scaled_down(DetectedFace face, float scale) {
  face.box = {face.box.x / scale, face.box.y / scale, face.box.width / scale, face.box.height / scale};
  if (face.landmarks) {
    FaceLandmark& l = *face.landmarks;
    // The five key points always exist within a landmark, while the dense points are optional.
    for (FacePoint* p : {&l.left_eye, &l.right_eye, &l.nose, &l.left_mouth, &l.right_mouth}) divide(*p, scale);
    if (l.points) std::ranges::for_each(*l.points, [&](FacePoint& p) { divide(p, scale); });
  }
  return face;
}

std::expected<std::vector<DetectedFace>, EngineError> detect_restoration_faces(const SlotModel& detector,
                                                                               const Rgb8Image& working) {
  // For 4000 × 3000, k is about 0.2133 and the copy is 853 × 640; a box at x = 64 there maps back
  // to 300. The inner maximum avoids a division by zero for an empty image.
  const double k = kDetectionShortSide / std::max<uint32_t>(std::min(working.width, working.height), 1);
  // A shorter side of exactly 640 needs neither the copy nor the mapping back.
  if (std::fabs(k - 1.0) <= 1e-6) {
    return detect_faces_tiled_rgb8(detector, working, working.width, working.height, kDetectionThreshold);
  }
  const Rgb8Image scaled_copy =
      resize_rgb8(working, scaled(working.width, k), scaled(working.height, k), ResampleFilter::Triangle);
  auto faces = detect_faces_tiled_rgb8(detector, scaled_copy, scaled_copy.width, scaled_copy.height, kDetectionThreshold);
  if (!faces) return faces;
  for (DetectedFace& face : *faces) face = face_scaled_down(std::move(face), static_cast<float>(k));
  return faces;
}

}  // namespace engine
