/*
 * Turns a stroke's flat coordinate list into evenly spaced points and scales whole strokes to
 * photo pixels. resampled_stroke_points chains the steps: pairs are split, the radius is raised to
 * at least 1, and points are laid half that radius apart. rescale_strokes works on the flat lists
 * and belongs before resampling, because the spacing follows from the scaled radius.
 */
#include "ogp_retouch/stroke_path.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kStrokeSegmentEpsilon = 0.000001f;

float axis_scale(uint32_t photo_side, float reference_side) {
  return reference_side > 0 ? static_cast<float>(photo_side) / reference_side : 1.0f;
}

}  // namespace

std::vector<StrokePoint> stroke_points_from_flat(std::span<const float> flat) {
  std::vector<StrokePoint> points;
  points.reserve(flat.size() / 2);
  // Testing i + 1 keeps the read of y inside the list when its length is odd.
  for (size_t i = 0; i + 1 < flat.size(); i += 2) points.push_back({flat[i], flat[i + 1]});
  return points;
}

std::vector<StrokePoint> resample_stroke_path(std::span<const StrokePoint> points, float length) {
  if (points.empty()) return {};
  const float spacing = length * 0.5f;
  // The negated test also catches a NaN spacing, which could not advance the loop below.
  if (!(spacing > kStrokeSegmentEpsilon)) return {points.begin(), points.end()};
  std::vector<StrokePoint> out{points.front()};
  float carried = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    const float sx = points[i].x - points[i - 1].x;
    const float sy = points[i].y - points[i - 1].y;
    const float len = std::sqrt(sx * sx + sy * sy);
    // A non-finite segment would never end the loop below.
    if (!(len > kStrokeSegmentEpsilon) || !std::isfinite(len)) continue;
    // Spacing runs on across corners. With spacing 5 and segments of 7 and 6, the first emits at 5
    // and carries 2, the second emits at 3 and carries 3.
    float t = spacing - carried;
    float last = 0;
    bool emitted = false;
    while (t <= len) {
      out.push_back({points[i - 1].x + sx * (t / len), points[i - 1].y + sy * (t / len)});
      last = t;
      emitted = true;
      // Far from the origin the spacing falls below one float step; stop rather than loop forever.
      if (t + spacing == t) break;
      t += spacing;
    }
    carried = emitted ? len - last : carried + len;
  }
  return out;
}

std::vector<bridge::OgpCloneStampStroke> rescale_strokes(std::span<const bridge::OgpCloneStampStroke> strokes,
                                                         uint32_t photo_width, uint32_t photo_height,
                                                         float reference_width, float reference_height) {
  const float fx = axis_scale(photo_width, reference_width);
  const float fy = axis_scale(photo_height, reference_height);
  std::vector<bridge::OgpCloneStampStroke> out;
  out.reserve(strokes.size());
  for (const auto& stroke : strokes) {
    bridge::OgpCloneStampStroke scaled = stroke;
    // Rounds the count down to whole pairs, so even indices are x and odd ones y.
    scaled.points.resize(stroke.points.size() / 2 * 2);
    for (size_t i = 0; i < scaled.points.size(); ++i) scaled.points[i] *= (i % 2 == 0) ? fx : fy;
    // One radius has to serve both axes: factors 4 and 3 turn 10 into 35.
    scaled.brush_radius = stroke.brush_radius * (fx + fy) / 2;
    scaled.source_x = stroke.source_x * fx;
    scaled.source_y = stroke.source_y * fy;
    out.push_back(std::move(scaled));
  }
  return out;
}

float effective_brush_radius(const bridge::OgpCloneStampStroke& stroke) {
  return std::max(stroke.brush_radius, 1.0f);
}

std::vector<StrokePoint> resampled_stroke_points(const bridge::OgpCloneStampStroke& stroke) {
  return resample_stroke_path(stroke_points_from_flat(stroke.points), effective_brush_radius(stroke));
}

}  // namespace engine
