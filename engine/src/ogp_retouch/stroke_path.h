// The paths of retouch strokes: flat point lists, their even resampling and their rescaling to photo pixels.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bridge/records/group_photo_edit.h"

namespace engine {

struct StrokePoint {
  float x = 0;
  float y = 0;
  bool operator==(const StrokePoint&) const = default;
};

// Pairs of the flat list x0, y0, x1, y1, ...; a trailing unpaired value is dropped.
std::vector<StrokePoint> stroke_points_from_flat(std::span<const float> flat);

// Points spaced `length` / 2 apart along the path, starting at its first point; the last input point is kept
// only when it falls on the spacing. A spacing of at most 1e-6 returns the points unchanged.
std::vector<StrokePoint> resample_stroke_path(std::span<const StrokePoint> points, float length);

// The strokes from stroke space (reference width × height) to photo pixels; an axis whose reference is not
// above 0 keeps its scale 1. Radii scale by the mean of the two factors.
std::vector<bridge::OgpCloneStampStroke> rescale_strokes(std::span<const bridge::OgpCloneStampStroke> strokes,
                                                         uint32_t photo_width, uint32_t photo_height,
                                                         float reference_width, float reference_height);

// max(radius, 1): the radius every path operation uses.
float effective_brush_radius(const bridge::OgpCloneStampStroke& stroke);

// The stroke's points resampled at its effective radius.
std::vector<StrokePoint> resampled_stroke_points(const bridge::OgpCloneStampStroke& stroke);

}  // namespace engine
