// Similarity alignment of a face to a five-point template and the affine warp of an RGB image.
#pragma once

#include <array>
#include <optional>
#include <cstdint>
#include <expected>
#include <span>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// 2 × 3, row-major (m00, m01, m02, m10, m11, m12): x' = m00·x + m01·y + m02, y' = m10·x + m11·y + m12.
using AffineMatrix = std::array<float, 6>;
using FivePointTemplate = std::array<FacePoint, 5>;

inline constexpr AffineMatrix kIdentityAffine{1, 0, 0, 0, 1, 0};

struct AlignedFace {
  Rgb8Image image;  // side × side
  AffineMatrix matrix;  // photo pixels to crop pixels
};

// Least-squares similarity (rotation, uniform scale, translation; no reflection) from the five key points
// to the template. Errors: "人脸没有关键点信息", "无法计算仿射变换：源点退化".
std::expected<AffineMatrix, EngineError> similarity_to_template(const FaceLandmark& landmark,
                                                                const FivePointTemplate& target);

// The face warped to side × side (black outside) with its matrix. Errors: those above and of the warp.
std::expected<AlignedFace, EngineError> align_face_five_points(const Rgb8Image& image, const DetectedFace& face,
                                                               const FivePointTemplate& target, uint32_t side);

// Each output pixel maps back through the inverse of `matrix` and is sampled bilinearly; a neighbourhood
// that leaves the source takes `fill`. Rows run on the data-parallel pool. Output size at least 1 × 1.
// Error: "无法创建投影矩阵" when |det| < 1e-10.
std::expected<Rgb8Image, EngineError> warp_affine_rgb(const Rgb8Image& image, const AffineMatrix& matrix,
                                                      uint32_t out_width, uint32_t out_height,
                                                      std::array<uint8_t, 3> fill);

// The inverse of a 2 × 3 matrix, or nothing when |det| < 1e-10.
std::optional<AffineMatrix> invert_affine(const AffineMatrix& matrix);

// The inverse of `matrix`; a near-singular matrix gives the identity and a warning line.
AffineMatrix inverse_or_identity(const AffineMatrix& matrix);

}  // namespace engine
