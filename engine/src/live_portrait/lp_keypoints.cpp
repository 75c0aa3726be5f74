#include "live_portrait/lp_keypoints.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "image/resample.h"
#include "live_portrait/byte_rounding.h"
#include "runtime/logging.h"

namespace engine {

namespace {

constexpr size_t kLpBins = 66;
constexpr float kLpRatioEpsilon = 0.000001f;

float lp_distance(FacePoint a, FacePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

float lp_opening_ratio(std::span<const FacePoint> p, size_t lid_a, size_t lid_b, size_t corner_a, size_t corner_b) {
  return lp_distance(p[lid_a], p[lid_b]) / (lp_distance(p[corner_a], p[corner_b]) + kLpRatioEpsilon);
}

float lp_left_eye_ratio(std::span<const FacePoint> p) { return lp_opening_ratio(p, 6, 18, 0, 12); }
float lp_right_eye_ratio(std::span<const FacePoint> p) { return lp_opening_ratio(p, 30, 42, 24, 36); }
float lp_lip_ratio(std::span<const FacePoint> p) { return lp_opening_ratio(p, 90, 102, 48, 66); }

}  // namespace

LpArray lp_net_input(const Rgb8Image& crop) {
  const std::vector<uint8_t> resized =
      resample_u8(crop.pixels, crop.width, crop.height, 3, kLpNetSide, kLpNetSide, ResampleFilter::CatmullRom);
  constexpr size_t plane = size_t{kLpNetSide} * kLpNetSide;
  // The 256 quotients once, rather than a division per sample; the values are the same.
  std::array<float, 256> unit{};
  for (size_t b = 0; b < unit.size(); ++b) unit[b] = static_cast<float>(b) / 255.0f;
  LpArray input{{1, 3, kLpNetSide, kLpNetSide}, std::vector<float>(3 * plane)};
  float* const planes = input.values.data();
  for (size_t i = 0; i < plane; ++i) {
    for (size_t c = 0; c < 3; ++c) planes[c * plane + i] = unit[resized[3 * i + c]];
  }
  return input;
}

std::expected<float, std::string> lp_headpose_degrees(std::span<const float> bins) {
  if (bins.empty()) return std::unexpected(lp_shape_error("head-pose bins", 0, kLpBins));
  if (bins.size() != kLpBins) return bins.front();
  const float top = *std::max_element(bins.begin(), bins.end());
  std::array<float, kLpBins> e{};
  float sum = 0.0f;
  for (size_t i = 0; i < kLpBins; ++i) {
    e[i] = std::exp(bins[i] - top);
    sum += e[i];
  }
  float expectation = 0.0f;
  if (std::abs(sum) >= 1e-12f) {
    for (size_t i = 0; i < kLpBins; ++i) expectation += static_cast<float>(i) * (e[i] / sum);
  }
  return 3.0f * expectation - 97.5f;
}

std::array<float, 9> lp_rotation_matrix(float pitch, float yaw, float roll) {
  constexpr float kPi = 3.1415927f;
  const float p = pitch * kPi / 180.0f, y = yaw * kPi / 180.0f, r = roll * kPi / 180.0f;
  using M = std::array<float, 9>;
  const M rx{1, 0, 0, 0, std::cos(p), -std::sin(p), 0, std::sin(p), std::cos(p)};
  const M ry{std::cos(y), 0, std::sin(y), 0, 1, 0, -std::sin(y), 0, std::cos(y)};
  const M rz{std::cos(r), -std::sin(r), 0, std::sin(r), std::cos(r), 0, 0, 0, 1};
  auto multiply = [](const M& a, const M& b) {
    M out{};
    for (size_t i = 0; i < 3; ++i)
      for (size_t j = 0; j < 3; ++j)
        for (size_t k = 0; k < 3; ++k) out[3 * i + j] += a[3 * i + k] * b[3 * k + j];
    return out;
  };
  const M zyx = multiply(multiply(rz, ry), rx);
  M transposed{};
  for (size_t i = 0; i < 3; ++i)
    for (size_t j = 0; j < 3; ++j) transposed[3 * i + j] = zyx[3 * j + i];
  return transposed;
}

std::expected<LpArray, std::string> lp_transform_keypoints(const LpMotion& motion) {
  const auto pitch = lp_headpose_degrees(motion.pitch);
  const auto yaw = lp_headpose_degrees(motion.yaw);
  const auto roll = lp_headpose_degrees(motion.roll);
  if (!pitch || !yaw || !roll) return std::unexpected(lp_shape_error("head-pose bins", 0, kLpBins));
  if (motion.kp.size() != kLpKeypointValues || motion.exp.size() != kLpKeypointValues) {
    return std::unexpected(lp_shape_error("keypoints", std::min(motion.kp.size(), motion.exp.size()), kLpKeypointValues));
  }
  if (motion.scale.empty() || motion.t.size() < 2) return std::unexpected(lp_shape_error("scale and t", 0, 3));
  const auto r = lp_rotation_matrix(*pitch, *yaw, *roll);
  const float scale = motion.scale.front();
  LpArray out{{1, 21, 3}, std::vector<float>(kLpKeypointValues)};
  for (size_t i = 0; i < 21; ++i) {
    for (size_t j = 0; j < 3; ++j) {
      float rotated = 0.0f;
      for (size_t k = 0; k < 3; ++k) rotated += motion.kp[3 * i + k] * r[3 * k + j];
      const float shift = j < 2 ? motion.t[j] : 0.0f;
      out.values[3 * i + j] = (rotated + motion.exp[3 * i + j]) * scale + shift;
    }
  }
  return out;
}

std::vector<FacePoint> lp_crop_landmarks_256(const Matrix3& m, std::span<const FacePoint> points) {
  std::vector<FacePoint> out;
  out.reserve(points.size());
  for (const FacePoint& p : points) {
    const FacePoint mapped = map_point_projective(m, p);
    out.push_back({mapped.x / 2.0f, mapped.y / 2.0f});
  }
  return out;
}

std::array<float, 3> lp_eye_retarget_input(std::span<const FacePoint> source, std::span<const FacePoint> driving) {
  return {lp_left_eye_ratio(source), lp_right_eye_ratio(source), lp_left_eye_ratio(driving)};
}

std::array<float, 2> lp_lip_retarget_input(std::span<const FacePoint> source, std::span<const FacePoint> driving) {
  return {lp_lip_ratio(source), lp_lip_ratio(driving)};
}

void lp_add_keypoint_delta(LpArray& driving, const LpArray& delta, float weight) {
  if (!std::isfinite(weight) || !(weight > 0.0f)) return;
  const float w = std::min(weight, 1.0f);
  const size_t count = std::min(driving.values.size(), delta.values.size());
  for (size_t i = 0; i < count; ++i) driving.values[i] += delta.values[i] * w;
}

LpArray lp_apply_stitching_delta(const LpArray& driving, const LpArray& stitching) {
  LpArray out = driving;
  const size_t keypoints = driving.values.size() / 3;
  const size_t expected = 3 * keypoints + 2;
  if (stitching.values.size() != expected) {
    log_warn(kLpLogModule, "live_portrait stitching 输出维 {} 与期望 {} 不符，跳过", stitching.values.size(), expected);
    return out;
  }
  const float dx = stitching.values[3 * keypoints], dy = stitching.values[3 * keypoints + 1];
  for (size_t i = 0; i < keypoints; ++i) {
    out.values[3 * i] += stitching.values[3 * i] + dx;
    out.values[3 * i + 1] += stitching.values[3 * i + 1] + dy;
    out.values[3 * i + 2] += stitching.values[3 * i + 2];
  }
  return out;
}

Rgb8Image lp_output_to_rgb(const LpArray& face) {
  const auto height = static_cast<uint32_t>(face.shape.size() == 4 ? face.shape[2] : 0);
  const auto width = static_cast<uint32_t>(face.shape.size() == 4 ? face.shape[3] : 0);
  const size_t plane = size_t{width} * height;
  Rgb8Image image{width, height, std::vector<uint8_t>(3 * plane)};
  if (face.values.size() < 3 * plane) return Rgb8Image{};
  tbb::parallel_for(tbb::blocked_range<uint32_t>(0, height), [&](const tbb::blocked_range<uint32_t>& rows) {
    // Pointers in locals: a byte store could alias the vectors' own, which would reload them per sample.
    const float* planes = face.values.data();
    uint8_t* out = image.pixels.data();
    for (size_t i = size_t{rows.begin()} * width; i < size_t{rows.end()} * width; ++i) {
      for (size_t c = 0; c < 3; ++c) {
        const float raw = planes[c * plane + i];
        const float v = raw > 0.0f ? std::min(raw, 1.0f) : 0.0f;  // NaN counts as 0
        out[3 * i + c] = round_small_to_byte(v * 255.0f);
      }
    }
  });
  return image;
}

}  // namespace engine
