#include "face_restoration/face_selection.h"

#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr double kGreyVariance = 10.0;

double centre_distance(const DetectedFace& face, uint32_t width, uint32_t height) {
  const double dx = face.box.x + face.box.width / 2.0 - width / 2.0;
  const double dy = face.box.y + face.box.height / 2.0 - height / 2.0;
  return std::hypot(dx, dy);
}

bool eyes_far_enough(const DetectedFace& face) {
  if (!face.landmarks) return false;
  const float dx = face.landmarks->right_eye.x - face.landmarks->left_eye.x;
  const float dy = face.landmarks->right_eye.y - face.landmarks->left_eye.y;
  return std::sqrt(dx * dx + dy * dy) >= kMinEyeDistance;
}

}  // namespace

std::expected<std::vector<DetectedFace>, EngineError> select_faces(std::vector<DetectedFace> faces, uint32_t width,
                                                                   uint32_t height, bool centre_face_only) {
  if (faces.empty()) return std::unexpected(EngineError{"未检测到人脸", {}});
  if (centre_face_only && faces.size() > 1) {
    size_t best = 0;
    for (size_t i = 1; i < faces.size(); ++i) {
      if (centre_distance(faces[i], width, height) < centre_distance(faces[best], width, height)) best = i;
    }
    faces = {std::move(faces[best])};
  }
  std::erase_if(faces, [](const DetectedFace& face) { return !eyes_far_enough(face); });
  if (faces.empty()) return std::unexpected(EngineError{"未检测到符合眼距阈值的人脸", {}});
  return faces;
}

bool is_greyscale_photo(const Rgb8Image& image) {
  const size_t n = static_cast<size_t>(image.width) * image.height;
  if (n == 0) return true;
  std::array<double, 3> sum{}, squares{};
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = image.pixels.data() + i * 3;
    const std::array<double, 3> d{double(p[0]) - p[1], double(p[1]) - p[2], double(p[2]) - p[0]};
    for (size_t k = 0; k < 3; ++k) sum[k] += d[k], squares[k] += d[k] * d[k];
  }
  double variance = 0;
  for (size_t k = 0; k < 3; ++k) {
    const double mean = sum[k] / static_cast<double>(n);
    variance += squares[k] / static_cast<double>(n) - mean * mean;
  }
  return variance / 3.0 <= kGreyVariance;
}

}  // namespace engine
