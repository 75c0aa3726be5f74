// Post-processing of a cut-out: edge shrinking by alpha erosion, foreground colour refinement by blur
// fusion, and the hair bleed that pulls colour into faint edge pixels from their most opaque neighbour.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "portrait_matting/rgba_cutout.h"

namespace engine {

// One width × height plane of floats, row-major.
struct FloatPlane {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<float> values;
};

// The start of the window of a box of side k relative to its position: the window covers
// p + offset … p + offset + k − 1.
int32_t box_window_offset(uint32_t k);

// Mean over a k × k window (horizontal, then vertical running sums), positions outside clamped to the edge.
FloatPlane box_blur_channel(const FloatPlane& plane, uint32_t k);
// The same into `out` (of the plane's size), through `scratch` (as many values), both reused by the caller.
void box_blur_into(const FloatPlane& plane, uint32_t k, std::vector<float>& scratch, FloatPlane& out);

// The erosion passes and the blend weight of the next one for an edge adjustment on a width × height image.
struct ErosionPlan {
  uint32_t passes = 0;
  double fraction = 0;  // of one more pass, mixed in; 0 when none
};
ErosionPlan erosion_plan(std::optional<float> edge_adjust, uint32_t width, uint32_t height);

// One 3 × 3 minimum pass of the alpha; colours stay.
void erode_alpha_once(Rgba8Image& image);
// The minimum over the (2·radius + 1)-square window inside the image: the same as `radius` 3 × 3 passes, in two.
void erode_alpha_square(Rgba8Image& image, uint32_t radius);
// The erosion for the edge adjustment (absent or ≤ 1e-6: unchanged).
Rgba8Image erode_alpha(Rgba8Image image, std::optional<float> edge_adjust);

// Colours refined by two blur-fusion passes at windows 90 and 6; alpha stays.
Rgba8Image refine_fg(Rgba8Image image);

// Faint edge pixels (alpha strictly between 6 % and 94 %) take up to 38 % of the colour of the most opaque
// of their 24 neighbours when it is more opaque.
Rgba8Image hair_bleed(const Rgba8Image& image);

// The three steps in order, each timed in the log.
Rgba8Image postprocess_matte(Rgba8Image cutout, std::optional<float> edge_adjust);

}  // namespace engine
