/*
 * Converts the face outline sliders into push points, each with a centre, a radius, a strength and
 * a direction, and has them turned into a displacement field. The add functions append to one
 * shared list through OutlineContext, and a landmark touched by several sliders gets a separate
 * point from each. Strengths are never made negative by a slider's sign; the direction is reversed
 * instead. The slider values are needed again at the end, to decide whether the feature mask takes
 * part.
 */
#include "portrait_retouching/face_reshaping/contour_push_points.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "portrait_retouching/face_reshaping/face_geometry.h"
#include "portrait_retouching/face_reshaping/face_warp_fields.h"

namespace engine {
namespace {

// Landmark numbers do not run in order along the outline, so the chain spells out the sequence.
// The right chain is the left one plus 16, except for the shared last landmark 0.
constexpr LandmarkChain kLeftFaceChain{1, 9, 10, 11, 12, 13, 14, 15, 16, 2, 3, 4, 5, 6, 7, 8, 0};
constexpr LandmarkChain kRightFaceChain{17, 25, 26, 27, 28, 29, 30, 31, 32, 18, 19, 20, 21, 22, 23, 24, 0};

// The index, strength and radius lists are matched by position. Lists A and B overlap at 13 to 16
// and at 29 to 32, so slimming gives those landmarks two points each.
constexpr std::array<uint8_t, 8> kListALeft{9, 10, 11, 12, 13, 14, 15, 16};
constexpr std::array<uint8_t, 8> kListARight{25, 26, 27, 28, 29, 30, 31, 32};
constexpr std::array<float, 8> kListAStrength{0.5f, 0.7f, 0.9f, 1.0f, 1.0f, 0.9f, 0.7f, 0.5f};
constexpr std::array<float, 8> kListARadius{0.8f, 0.9f, 1.0f, 1.0f, 1.0f, 1.0f, 0.9f, 0.8f};
constexpr std::array<uint8_t, 10> kListBLeft{13, 14, 15, 16, 2, 3, 4, 5, 6, 7};
constexpr std::array<uint8_t, 10> kListBRight{29, 30, 31, 32, 18, 19, 20, 21, 22, 23};
constexpr std::array<float, 10> kListBStrength{0.2f, 0.4f, 0.7f, 1.0f, 1.2f, 1.2f, 1.0f, 0.7f, 0.4f, 0.2f};
constexpr std::array<float, 10> kListBRadius{0.8f, 0.9f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.9f, 0.8f};

// Holds references only: the frame and the output vector must outlive it.
struct OutlineContext {
  const FaceFrame& frame;
  std::span<const WarpPoint> lm;
  std::vector<PushPt>& out;

  // A point pushing along the contour normal (toward the face centre for a positive gain).
  void normal_point(uint8_t index, const LandmarkChain& chain, float gain, float weight, float radiusFactor) {
    const WarpPoint n = contour_normal(lm, chain, index, frame.centre);
    const float s = frame.scale * 0.05f * weight * gain;
    // The centre is shifted against n whatever the gain's sign; only the push direction flips. In
    // along the shift follows the direction passed in, which callers have already flipped.
    add(lm[index] - n * frame.offset, radiusFactor * frame.base_radius, std::abs(s), s > 0.0f ? n : n * -1.0f);
  }

  void along(uint8_t index, WarpPoint direction, float radius, float strength) {
    add(lm[index] - direction * frame.offset, radius, strength, direction);
  }

  void add(WarpPoint centre, float radius, float strength, WarpPoint direction) {
    out.push_back({centre.x, centre.y, radius, strength, direction.x, direction.y});
  }
};

// 0.5, rising to 1 where the traced face edge lies up to a tenth of the face scale outside the landmark.
float contour_gain(const OutlineContext& ctx, WarpPoint p, const std::vector<WarpPoint>* contour) {
  if (!contour || contour->empty()) return 0.5f;
  float best = std::numeric_limits<float>::max();
  WarpPoint nearest = contour->front();
  for (const WarpPoint& q : *contour) {
    const float d = length(q - p);
    if (d < best) {
      best = d;
      nearest = q;
    }
  }
  // Outside is judged by x alone, relative to the face centre: farther left on the left half,
  // farther right on the right half.
  const bool outside = p.x < ctx.frame.centre.x ? nearest.x < p.x : nearest.x > p.x;
  const float gap = outside ? best : -best;
  if (gap <= 0.0f) return 0.5f;
  // With a face scale of 200, an edge 10 pixels outside gives 0.5 + 0.5 × 10 / 20 = 0.75; from 20
  // pixels on the gain is 1.
  return 0.5f + 0.5f * std::clamp(gap / (0.1f * ctx.frame.scale), 0.0f, 1.0f);
}

template <std::size_t N>
void slimming_list(OutlineContext& ctx, const std::array<uint8_t, N>& indices, const LandmarkChain& chain,
                   const std::array<float, N>& strength, const std::array<float, N>& radius, float gain,
                   const std::vector<WarpPoint>* contour) {
  if (gain < 0.001f) return;
  for (std::size_t k = 0; k < N; ++k)
    ctx.normal_point(indices[k], chain, gain, strength[k] * contour_gain(ctx, ctx.lm[indices[k]], contour), radius[k]);
}

void add_slimming(OutlineContext& ctx, float value, const std::vector<WarpPoint>* contour) {
  const float g = 0.6f * value;
  // Slimming works in one direction only: zero, negative and NaN values add nothing.
  if (!(g > 0.0f)) return;
  slimming_list(ctx, kListALeft, kLeftFaceChain, kListAStrength, kListARadius, g, contour);
  slimming_list(ctx, kListARight, kRightFaceChain, kListAStrength, kListARadius, g, contour);
  slimming_list(ctx, kListBLeft, kLeftFaceChain, kListBStrength, kListBRadius, g, contour);
  slimming_list(ctx, kListBRight, kRightFaceChain, kListBStrength, kListBRadius, g, contour);
}

bool gain_counts(float g) { return std::abs(g) > 0.001f; }

void add_cheekbone(OutlineContext& ctx, float value, const std::array<uint8_t, 4>& indices, const LandmarkChain& chain) {
  // The minus sign makes a positive slider push against the contour normal, away from the face
  // centre. The traced contour plays no part here.
  const float g = -0.3f * value;
  if (!gain_counts(g)) return;
  constexpr std::array<float, 4> kWeights{0.7f, 1.0f, 1.0f, 0.7f};
  constexpr std::array<float, 4> kRadius{0.9f, 1.0f, 1.0f, 0.9f};
  for (std::size_t k = 0; k < 4; ++k) ctx.normal_point(indices[k], chain, g, kWeights[k], kRadius[k]);
}

void add_jawline(OutlineContext& ctx, float value, const std::array<uint8_t, 10>& indices, const LandmarkChain& chain) {
  const float g = -0.3f * value;
  if (!gain_counts(g)) return;
  for (std::size_t k = 0; k < 10; ++k) ctx.normal_point(indices[k], chain, g, kListBStrength[k], kListBRadius[k]);
}

void add_face_width(OutlineContext& ctx, float value) {
  const float g = -0.5f * value;
  if (!gain_counts(g)) return;
  const WarpPoint u = ctx.frame.axis;
  for (uint8_t k = 0; k <= 32; ++k) {
    const WarpPoint toCentre = ctx.frame.centre - ctx.lm[k];
    const float cross = toCentre.y * u.x - toCentre.x * u.y;
    // Of the two perpendiculars to the axis, picks the one pointing from the landmark toward the
    // face's centre line.
    const WarpPoint n = cross < 0.0f ? WarpPoint{u.y, -u.x} : WarpPoint{-u.y, u.x};
    // The push weakens with distance from the centre line, by at most 0.3: with half_width 80, a
    // landmark 16 pixels away keeps 0.8 of the strength.
    const float d = std::min(std::abs(cross) / ctx.frame.half_width, 0.3f);
    const float s = ctx.frame.scale * 0.05f * (1.0f - d) * g;
    ctx.along(k, s > 0.0f ? n : n * -1.0f, 1.2f * ctx.frame.base_radius, std::abs(s));
  }
}

void add_short_face(OutlineContext& ctx, float value) {
  const float g = 0.25f * value;
  if (!gain_counts(g)) return;
  const WarpPoint a = g > 0.0f ? ctx.frame.axis : ctx.frame.axis * -1.0f;
  std::vector<uint8_t> indices;
  for (uint8_t k = 1; k <= 32; ++k) indices.push_back(k);
  for (uint8_t k = 49; k <= 59; ++k) indices.push_back(k);
  for (uint8_t k = 80; k <= 84; ++k) indices.push_back(k);
  // Index 104 is the highest read, so the landmarks need at least 105 entries when this slider is
  // active.
  for (uint8_t k = 96; k <= 104; ++k) indices.push_back(k);
  indices.push_back(0);
  for (uint8_t k : indices) {
    const float p = dot(ctx.frame.eye_mid - ctx.lm[k], ctx.frame.axis);
    // Keeps only landmarks lying behind the eye midpoint as seen along the axis; the others stay
    // put.
    if (p <= 0.0f) continue;
    const float t = std::min(p / (ctx.frame.axis_length + 1e-8f), 1.0f);
    // The power makes the push grow slowly near the eyes: t = 0.25 gives 0.125 of the full
    // strength, t = 1 all of it.
    ctx.along(k, a, 1.2f * ctx.frame.base_radius, ctx.frame.scale * 0.05f * std::pow(t, 1.5f) * std::abs(g));
  }
}

void add_chin_length(OutlineContext& ctx, float value) {
  if (!gain_counts(0.25f * value)) return;
  const float gain = 2.0f * std::abs(0.25f * value);
  // The sign is the reverse of add_short_face: a positive value here pushes against the axis.
  const WarpPoint a = value < 0.0f ? ctx.frame.axis : ctx.frame.axis * -1.0f;
  constexpr std::array<uint8_t, 7> kIndices{6, 7, 8, 0, 24, 23, 22};
  constexpr std::array<float, 7> kWeights{0.7f, 0.9f, 1.0f, 1.0f, 1.0f, 0.9f, 0.7f};
  for (std::size_t k = 0; k < 7; ++k)
    ctx.along(kIndices[k], a, ctx.frame.base_radius, ctx.frame.scale * 0.05f * kWeights[k] * gain);
}

void add_pointed_chin(OutlineContext& ctx, float value, const std::array<uint8_t, 5>& indices) {
  const float g = 0.3f * value;
  if (!gain_counts(g)) return;
  constexpr std::array<float, 5> kWeights{0.3f, 0.6f, 0.9f, 1.0f, 0.5f};
  for (std::size_t k = 0; k < 5; ++k) {
    const WarpPoint toChin = ctx.lm[0] - ctx.lm[indices[k]];
    // The small constant avoids a division by zero if a landmark coincides with landmark 0.
    const WarpPoint e = toChin / (length(toChin) + 1e-8f);
    ctx.along(indices[k], g > 0.0f ? e : e * -1.0f, 0.8f * ctx.frame.base_radius,
              ctx.frame.scale * 0.05f * kWeights[k] * std::abs(g));
  }
}

}  // namespace

std::vector<PushPt> face_contour_push_points(const FaceFrame& frame, std::span<const WarpPoint> landmarks,
                                             const std::vector<WarpPoint>* contour, const FaceShapeValues& values) {
  std::vector<PushPt> points;
  OutlineContext ctx{frame, landmarks, points};
  add_slimming(ctx, values[kFaceSlimmingDegree], contour);
  add_cheekbone(ctx, values[kCheekboneLeft], {11, 12, 13, 14}, kLeftFaceChain);
  add_cheekbone(ctx, values[kCheekboneRight], {27, 28, 29, 30}, kRightFaceChain);
  add_jawline(ctx, values[kJawlineLeft], kListBLeft, kLeftFaceChain);
  add_jawline(ctx, values[kJawlineRight], kListBRight, kRightFaceChain);
  add_face_width(ctx, values[kFaceWidthAdjust]);
  add_short_face(ctx, values[kFaceShortAdjust]);
  add_chin_length(ctx, values[kChinLengthAdjust]);
  add_pointed_chin(ctx, values[kPointedChinLeft], {4, 5, 6, 7, 8});
  // The right indexes are the left ones plus 16, so the same weights apply, strongest at 7 and 23.
  add_pointed_chin(ctx, values[kPointedChinRight], {20, 21, 22, 23, 24});
  return points;
}

// The short-face, chin-length and pointed-chin sliders do not count: used alone, they warp without
// the feature mask. Slimming counts only when positive, as in add_slimming.
bool push_points_protect_features(const FaceShapeValues& values) {
  const auto set = [&](std::size_t k) { return !(values[k] == 0.0f); };
  return 0.6f * values[kFaceSlimmingDegree] > 0.0f || set(kFaceWidthAdjust) || set(kCheekboneLeft) ||
         set(kCheekboneRight) || set(kJawlineLeft) || set(kJawlineRight);
}

std::optional<DisplacementField> face_push_point_field(uint32_t width, uint32_t height, std::span<const PushPt> points,
                                                       const ClassMask* features, const FaceShapeValues& values) {
  if (points.empty()) return std::nullopt;
  return gpu_face_warp_fields(static_cast<int32_t>(width), static_cast<int32_t>(height), points,
                              push_points_protect_features(values) ? features : nullptr);
}

}  // namespace engine
