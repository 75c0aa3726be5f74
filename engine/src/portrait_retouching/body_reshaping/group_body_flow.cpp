#include "portrait_retouching/body_reshaping/group_body_flow.h"

#include <algorithm>
#include <cmath>

#include "image/grid_parallel.h"

namespace engine {

namespace {

// Beyond the keypoints' box a person holds a margin of this many body widths in full, then fades over as
// many again: the slimming pushes reach about 0.8 body widths from the limb they follow.
constexpr float kHeldMarginInBodies = 0.9f;
constexpr float kFadeInBodies = 0.4f;

// The part of the photo a person's pose speaks for.
struct PersonArea {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the usable keypoints' box grown by the held margin
  float fade = 1;
  FacePoint torso_top{}, torso_bottom{};
  float body_width = 1;
};

float distance(FacePoint a, FacePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

PersonArea person_area(const BodyPose& pose) {
  PersonArea area;
  const FacePoint* k = pose.keypoints.data();
  area.torso_top = {(k[5].x + k[6].x) / 2.0f, (k[5].y + k[6].y) / 2.0f};
  area.torso_bottom = {(k[11].x + k[12].x) / 2.0f, (k[11].y + k[12].y) / 2.0f};
  area.body_width = std::max((distance(k[5], k[6]) + distance(k[11], k[12])) / 2.0f, 1.0f);
  area.x0 = area.y0 = INFINITY;
  area.x1 = area.y1 = -INFINITY;
  for (std::size_t i = 0; i < kBodyKeypointCount; ++i) {
    if (!keypoint_usable(pose, i)) continue;
    area.x0 = std::min(area.x0, k[i].x);
    area.y0 = std::min(area.y0, k[i].y);
    area.x1 = std::max(area.x1, k[i].x);
    area.y1 = std::max(area.y1, k[i].y);
  }
  const float margin = kHeldMarginInBodies * area.body_width;
  area.x0 -= margin, area.y0 -= margin, area.x1 += margin, area.y1 += margin;
  area.fade = kFadeInBodies * area.body_width;
  return area;
}

// 1 inside the area, a smooth step down to 0 across the fade beyond it.
float held(const PersonArea& area, float x, float y) {
  const float outside = std::hypot(std::max({area.x0 - x, x - area.x1, 0.0f}), std::max({area.y0 - y, y - area.y1, 0.0f}));
  const float t = std::min(outside / area.fade, 1.0f);
  return 1.0f - t * t * (3.0f - 2.0f * t);
}

// How near the torso line, in body widths, as a steep weight: the nearer person takes almost all of a pixel
// both hold.
float nearness(const PersonArea& area, float x, float y) {
  const FacePoint d{area.torso_bottom.x - area.torso_top.x, area.torso_bottom.y - area.torso_top.y};
  const float span = d.x * d.x + d.y * d.y;
  const float t = span > 0.0f ? std::clamp(((x - area.torso_top.x) * d.x + (y - area.torso_top.y) * d.y) / span, 0.0f, 1.0f) : 0.0f;
  const float r = distance({x, y}, {area.torso_top.x + t * d.x, area.torso_top.y + t * d.y}) / area.body_width;
  return 1.0f / (1e-3f + r * r * r * r);
}

std::optional<DenseFlow> person_flow(const PersonBody& person, uint32_t width, uint32_t height,
                                     const BodySlimming& sliders, const FloatGrid* protect, float ai) {
  if (ai > 0.0f && person.fbbr) return gpu_fused_body_flow(*person.fbbr, person.pose, sliders, protect, ai);
  if (!sliders.any()) return std::nullopt;
  return gpu_extra_body_flow(person.pose, width, height, sliders, protect);
}

}  // namespace

std::vector<std::vector<float>> person_flow_shares(std::span<const PersonBody> persons, uint32_t width,
                                                   uint32_t height) {
  std::vector<PersonArea> areas;
  for (const PersonBody& person : persons) areas.push_back(person_area(person.pose));
  std::vector<std::vector<float>> shares(persons.size(), std::vector<float>(std::size_t{width} * height, 0.0f));
  grid_for_each_row(height, [&](std::size_t y) {
    std::vector<float> weights(areas.size());
    for (std::size_t x = 0; x < width; ++x) {
      const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
      float total = 0.0f;
      for (std::size_t i = 0; i < areas.size(); ++i) {
        const float h = held(areas[i], fx, fy);
        weights[i] = h > 0.0f ? h * nearness(areas[i], fx, fy) : 0.0f;
        total += weights[i];
      }
      if (!(total > 0.0f)) continue;
      // Each share is the person's own hold scaled by its part of the pixel: alone a person keeps its hold,
      // and the shares never sum above the largest hold.
      for (std::size_t i = 0; i < areas.size(); ++i)
        if (weights[i] > 0.0f) shares[i][y * width + x] = held(areas[i], fx, fy) * weights[i] / total;
    }
  });
  return shares;
}

std::optional<DenseFlow> group_body_flow(std::span<const PersonBody> persons, uint32_t width, uint32_t height,
                                         const BodySlimming& sliders, const FloatGrid* protect, float ai) {
  const auto shares = person_flow_shares(persons, width, height);
  std::optional<DenseFlow> merged;
  for (std::size_t i = 0; i < persons.size(); ++i) {
    const auto flow = person_flow(persons[i], width, height, sliders, protect, ai);
    if (!flow || flow->width != width || flow->height != height) continue;
    if (!merged) merged = DenseFlow{std::vector<float>(std::size_t{width} * height * 2, 0.0f), width, height};
    const std::vector<float>& share = shares[i];
    grid_for_each_row(height, [&](std::size_t y) {
      for (std::size_t p = y * width; p < (y + 1) * width; ++p) {
        merged->values[2 * p] += share[p] * flow->values[2 * p];
        merged->values[2 * p + 1] += share[p] * flow->values[2 * p + 1];
      }
    });
  }
  return merged;
}

}  // namespace engine
