/*
 * Fits a similarity transform from five face landmarks to a template and warps the photo with it.
 * align_face_five_points chains the two steps and returns the forward matrix beside the crop, so
 * that crop positions can later be mapped back through its inverse. The warp itself inverts the
 * matrix, because it walks the output pixels and asks where each came from. Degenerate landmarks
 * and singular matrices end in an error, except in inverse_or_identity, which falls back.
 */
#include "face/alignment/affine_transform.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "face/alignment/affine_warp_row.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kAffineLogModule = "vexilo_ai_native::utils::affine_transform";
constexpr float kDegenerateSpread = 1e-6f;
constexpr float kSingularDet = 1e-10f;

std::array<FacePoint, 5> five_points(const FaceLandmark& l) {
  return {l.left_eye, l.right_eye, l.nose, l.left_mouth, l.right_mouth};
}

FacePoint mean_of(const std::array<FacePoint, 5>& points) {
  FacePoint m;
  for (const auto& p : points) {
    m.x += p.x;
    m.y += p.y;
  }
  return {m.x / 5.0f, m.y / 5.0f};
}

}  // namespace

std::expected<AffineMatrix, EngineError> similarity_to_template(const FaceLandmark& landmark,
                                                                const FivePointTemplate& target) {
  const auto src = five_points(landmark);
  const FacePoint m = mean_of(src);
  const FacePoint n = mean_of(target);
  float spread = 0.0f;
  float dot = 0.0f;
  float cross = 0.0f;
  // Both point sets are taken relative to their means, which separates rotation and scale from
  // translation. dot gathers the part of the target along the source and cross the part at a right
  // angle to it.
  for (size_t i = 0; i < src.size(); ++i) {
    const float sx = src[i].x - m.x;
    const float sy = src[i].y - m.y;
    const float ex = target[i].x - n.x;
    const float ey = target[i].y - n.y;
    spread += sx * sx + sy * sy;
    dot += sx * ex + sy * ey;
    cross += sx * ey - sy * ex;
  }
  // When the five points nearly coincide the spread is close to 0 and the divisions below would
  // blow up.
  if (std::fabs(spread) < kDegenerateSpread) return std::unexpected(EngineError{"无法计算仿射变换：源点退化", {}});
  const float a = dot / spread;
  const float b = cross / spread;
  // a is scale · cos and b is scale · sin of the angle. A template twice as large and not turned
  // gives a = 2, b = 0; a quarter turn taking (1, 0) to (0, 1) gives a = 0, b = 1. The translation
  // terms send the source mean m exactly onto the template mean n, up to rounding.
  return AffineMatrix{a, -b, n.x - (a * m.x - b * m.y), b, a, n.y - (b * m.x + a * m.y)};
}

std::expected<AlignedFace, EngineError> align_face_five_points(const Rgb8Image& image, const DetectedFace& face,
                                                               const FivePointTemplate& target, uint32_t side) {
  if (!face.landmarks) return std::unexpected(EngineError{"人脸没有关键点信息", {}});
  auto matrix = similarity_to_template(*face.landmarks, target);
  if (!matrix) return std::unexpected(std::move(matrix.error()));
  auto warped = warp_affine_rgb(image, *matrix, side, side, {0, 0, 0});
  if (!warped) return std::unexpected(std::move(warped.error()));
  return AlignedFace{std::move(*warped), *matrix};
}

std::optional<AffineMatrix> invert_affine(const AffineMatrix& m) {
  const float det = m[0] * m[4] - m[1] * m[3];
  // Written as a negated >= so that a NaN determinant is rejected as well. For {2, 0, 10, 0, 2,
  // 20} the determinant is 4 and the inverse is {0.5, 0, −5, 0, 0.5, −10}.
  if (!(std::fabs(det) >= kSingularDet)) return std::nullopt;
  return AffineMatrix{m[4] / det,  -m[1] / det, (m[1] * m[5] - m[2] * m[4]) / det,
                      -m[3] / det, m[0] / det,  (m[2] * m[3] - m[0] * m[5]) / det};
}

AffineMatrix inverse_or_identity(const AffineMatrix& matrix) {
  if (auto inverse = invert_affine(matrix)) return *inverse;
  log_warn(kAffineLogModule, "仿射变换矩阵接近奇异，使用单位矩阵");
  return kIdentityAffine;
}

std::expected<Rgb8Image, EngineError> warp_affine_rgb(const Rgb8Image& image, const AffineMatrix& matrix,
                                                      uint32_t out_width, uint32_t out_height,
                                                      std::array<uint8_t, 3> fill) {
  const auto inverse = invert_affine(matrix);
  if (!inverse) return std::unexpected(EngineError{"无法创建投影矩阵", {}});
  Rgb8Image out{out_width, out_height, std::vector<uint8_t>(size_t{out_width} * out_height * 3)};
  const size_t row_bytes = size_t{out_width} * 3;
  tbb::parallel_for(tbb::blocked_range<uint32_t>(0, out_height), [&](const tbb::blocked_range<uint32_t>& rows) {
    for (uint32_t y = rows.begin(); y != rows.end(); ++y) {
      // Each row gets its own slice of the output, so the workers share only data they read.
      affine_warp_row(image, *inverse, y, fill, std::span<uint8_t>(out.pixels).subspan(y * row_bytes, row_bytes));
    }
  });
  return out;
}

}  // namespace engine
