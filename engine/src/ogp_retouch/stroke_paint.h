// Painting clone and restore strokes: a source sampled under the path's mask and blended into the canvas.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "bridge/records/group_photo_edit.h"
#include "image/rgb8_image.h"
#include "ogp_retouch/stroke_path.h"

namespace engine {

// Bilinear in single precision with the position clamped to the image, so outside it the edge pixels repeat;
// channels rounded half away from zero. Black for an empty image.
std::array<uint8_t, 3> sample_rgb_bilinear(const Rgb8Image& image, float x, float y);

// Copies from `snapshot` at the offset from the path's first point to (source_x, source_y).
void apply_clone_stroke(const Rgb8Image& snapshot, Rgb8Image& canvas, const bridge::OgpCloneStampStroke& stroke);

// Copies from `restore_source` (the canvas's size) at the same positions along the resampled path.
void apply_restore_stroke(const Rgb8Image& restore_source, Rgb8Image& canvas,
                          const bridge::OgpCloneStampStroke& stroke);

// Paints the mask of `points` with `source` sampled at each pixel's own position; opacity within [0, 1].
void stamp_along_path(const Rgb8Image& source, Rgb8Image& canvas, std::span<const StrokePoint> points, float radius,
                      float hardness, float opacity);

// round(a·sample + (1 − a)·current) per channel with a = clamp(coverage·opacity, 0, 1); nothing when a ≤ 0.
void blend_stroke_pixel(uint8_t* pixel, const std::array<uint8_t, 3>& sample, float coverage, float opacity);

// Opacity and hardness as the strokes use them: within [0, 1].
float clamped_unit(float value);

}  // namespace engine
