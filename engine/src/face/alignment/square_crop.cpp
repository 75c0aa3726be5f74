/*
 * Cuts a square from a photo, scales it to kRoiSide, and carries a face's geometry into the cut's
 * coordinates. Both crop functions clip the square through fitted_square first and turn an empty
 * result into the error. face_into_roi_1024 is face_in_other_space with the square's corner as
 * origin.
 */
#include "face/alignment/square_crop.h"

#include <algorithm>

#include "image/image_crop.h"
#include "image/resample.h"

namespace engine {
namespace {

constexpr std::string_view kInvalidRoi = "ROI 裁剪参数无效";

// The square clipped to the image, or nothing when it is empty or starts outside.
std::optional<SquareRegion> fitted_square(uint32_t width, uint32_t height, SquareRegion s) {
  // Checked before the subtractions below, which are unsigned and would wrap for an origin past
  // the edge.
  if (s.side == 0 || s.x >= width || s.y >= height) return std::nullopt;
  // The origin stays put and the side gives way: in a 1000 × 800 image, side 300 from (900, 600)
  // becomes min(300, 100, 200) = 100.
  return SquareRegion{s.x, s.y, std::min({s.side, width - s.x, height - s.y})};
}

}  // namespace

std::expected<DecodedImage, EngineError> crop_square_to_1024(const DecodedImage& image, SquareRegion square) {
  const auto fitted = fitted_square(image.width, image.height, square);
  if (!fitted) return std::unexpected(EngineError{std::string(kInvalidRoi), {}});
  const DecodedImage cut = crop_image(image, fitted->x, fitted->y, fitted->side, fitted->side);
  return resize_image(cut, kRoiSide, kRoiSide, ResampleFilter::Triangle);
}

std::expected<Rgb8Image, EngineError> crop_square_to_1024_rgb8(const Rgb8Image& image, SquareRegion square) {
  const auto fitted = fitted_square(image.width, image.height, square);
  if (!fitted) return std::unexpected(EngineError{std::string(kInvalidRoi), {}});
  return resize_rgb8_region(image, fitted->x, fitted->y, fitted->side, fitted->side, kRoiSide, kRoiSide,
                            ResampleFilter::Triangle);
}

DetectedFace face_in_other_space(const DetectedFace& face, FacePoint from, float scale, FacePoint to) {
  auto map = [&](FacePoint p) { return FacePoint{(p.x - from.x) * scale + to.x, (p.y - from.y) * scale + to.y}; };
  DetectedFace out = face;
  const FacePoint corner = map({face.box.x, face.box.y});
  out.box = {corner.x, corner.y, face.box.width * scale, face.box.height * scale};
  if (out.landmarks) {
    FaceLandmark& l = *out.landmarks;
    for (FacePoint* p : {&l.left_eye, &l.right_eye, &l.nose, &l.left_mouth, &l.right_mouth}) *p = map(*p);
    if (l.points) std::ranges::transform(*l.points, l.points->begin(), map);
  }
  out.parsing.reset();
  out.secondary_parsing.reset();
  return out;
}

DetectedFace face_into_roi_1024(const DetectedFace& face, SquareRegion square) {
  // The side must be non-zero and the one really cut: if the crop clipped the square, a scale from
  // the unclipped side would misplace every point. Side 256 gives 4, so a point 10 pixels right of
  // square.x lands at x = 40.
  const float scale = static_cast<float>(kRoiSide) / static_cast<float>(square.side);
  return face_in_other_space(face, {static_cast<float>(square.x), static_cast<float>(square.y)}, scale, {0, 0});
}

}  // namespace engine
