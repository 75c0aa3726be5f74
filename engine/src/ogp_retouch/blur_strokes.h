// The blur strokes of a call: their combined mask, and one Gaussian blur of the covered region.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bridge/records/group_photo_edit.h"
#include "image/rgb8_image.h"

namespace engine {

// The union rectangle of the strokes' path masks, each coverage × the stroke's opacity merged by maximum,
// and the mean opacity of the strokes that have a mask.
struct BlurMask {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<float> values;
  float mean_opacity = 0;
};

std::optional<BlurMask> build_blur_mask(int32_t canvas_width, int32_t canvas_height,
                                        std::span<const bridge::OgpCloneStampStroke> blur_strokes);

// sigma = clamp(1.1·S + 0.65, 0.5, 2.2) × scale for the mean opacity S.
float blur_stroke_sigma(float mean_opacity, float scale);

// The region around the mask blurred (horizontal then vertical pass, edges repeated, each pass truncated to
// bytes), mixed with the unblurred copy by the mean opacity and blended in by the mask.
void apply_blur_strokes(Rgb8Image& canvas, std::span<const bridge::OgpCloneStampStroke> blur_strokes, float scale);

// One Gaussian pass pair over an RGB region in place. Taps beyond the region read its nearest edge pixel.
void gaussian_blur_rgb8_truncating(Rgb8Image& region, float sigma);

}  // namespace engine
