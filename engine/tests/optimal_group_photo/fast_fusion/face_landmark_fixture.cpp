/*
 * Builds the 106 points upright from a half ellipse, rings and arcs, each scaled by the face size,
 * and turns the finished set about the centre in one last step. Together the index ranges fill all
 * 106 slots.
 */
#include "optimal_group_photo/fast_fusion/face_landmark_fixture.h"

#include <array>
#include <cmath>
#include <numbers>

namespace engine::testing {
namespace {

// Landmark indices in walking order, since their numbering does not follow the contour: step 0 is
// point 1, step 16 is point 0 at the chin, and step 32 is point 17.
constexpr std::array<size_t, 33> kContourWalk{1,  9,  10, 11, 12, 13, 14, 15, 16, 2,  3,  4,  5,  6,  7,  8, 0,
                                              24, 23, 22, 21, 20, 19, 18, 32, 31, 30, 29, 28, 27, 26, 25, 17};

// With an even count, points first + k and first + k + count / 2 lie opposite each other, so their
// mean is the ring's centre.
void ring(std::vector<FacePoint>& points, size_t first, size_t count, float cx, float cy, float rx, float ry) {
  for (size_t k = 0; k < count; ++k) {
    const float t = 2 * std::numbers::pi_v<float> * float(k) / float(count);
    points[first + k] = {cx + rx * std::cos(t), cy + ry * std::sin(t)};
  }
}

// Dividing by count − 1 puts points on both ends, so count must be at least 2. Subtracting the
// lift raises the middle, as y grows downwards.
void arc(std::vector<FacePoint>& points, size_t first, size_t count, float x0, float x1, float y, float lift) {
  for (size_t k = 0; k < count; ++k) {
    const float s = float(k) / float(count - 1);
    points[first + k] = {x0 + (x1 - x0) * s, y - lift * std::sin(std::numbers::pi_v<float> * s)};
  }
}

}  // namespace

std::vector<FacePoint> synthetic_face_landmarks(float cx, float cy, float size, float angle) {
  std::vector<FacePoint> p(106);
  const float h = size / 2;
  // Temple to temple through the chin.
  for (size_t k = 0; k < kContourWalk.size(); ++k) {
    const float t = std::numbers::pi_v<float> * (1.0f - float(k) / 32.0f);
    p[kContourWalk[k]] = {cx + h * std::cos(t), cy - 0.1f * size + 1.2f * h * std::sin(t)};
  }
  ring(p, 33, 10, cx - 0.2f * size, cy - 0.12f * size, 0.08f * size, 0.035f * size);
  ring(p, 87, 10, cx + 0.2f * size, cy - 0.12f * size, 0.08f * size, 0.035f * size);
  arc(p, 43, 9, cx - 0.32f * size, cy - 0.08f * size, cy - 0.22f * size, 0.04f * size);
  arc(p, 97, 9, cx + 0.08f * size, cy + 0.32f * size, cy - 0.22f * size, 0.04f * size);
  // Mouth: points 52 and 61 opposite, so their mean is the mouth centre.
  ring(p, 52, 18, cx, cy + 0.28f * size, 0.16f * size, 0.05f * size);
  p[70] = {cx - 0.08f * size, cy + 0.28f * size};
  p[71] = {cx + 0.08f * size, cy + 0.28f * size};
  for (size_t k = 0; k < 15; ++k) {
    const float s = float(k) / 14.0f;
    p[72 + k] = {cx + 0.06f * size * std::cos(6.28f * s), cy - 0.05f * size + 0.2f * size * s};
  }
  const float c = std::cos(angle), s = std::sin(angle);
  for (FacePoint& q : p) {
    const float dx = q.x - cx, dy = q.y - cy;
    q = {cx + c * dx - s * dy, cy + s * dx + c * dy};
  }
  return p;
}

}  // namespace engine::testing
