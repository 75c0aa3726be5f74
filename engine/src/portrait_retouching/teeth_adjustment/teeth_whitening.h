// Teeth whitening: the bright part of every open mouth (parsing class 11 less the lips), softened, raised
// in value and lowered in saturation.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>

#include "image/float_grid.h"
#include "image/working_rgb.h"
#include "portrait_retouching/orchestration/retouch_face.h"
#include "portrait_retouching/skin_adjustment/skin_color_maps.h"

namespace engine {

// One teeth pixel of the working image whitened at the strength (mask × degree × 0.72): value raised,
// saturation lowered, in sRGB-encoded HSV.
Rgb3f whiten_teeth_pixel(Rgb3f pixel, float strength);

// The brightness gate of a teeth pixel from its largest encoded channel: 0 below 0.15, 1 from 0.35.
float teeth_brightness_gate(float largest_encoded);

// The whitening strength of every pixel of the box, 0..1 (image-sized; only the box is meaningful), and the
// box: the open mouths less the lips, softened, gated by brightness and smoothed.
struct TeethMask {
  FloatGrid mask;
  MaskBox box;
};

// The whitening strength over the region the mask's blurs read (the box grown by their reach), a grid of the
// region's size, and the box within it where the strength is meaningful: work over the mouths alone.
struct TeethRegion {
  FloatGrid mask;
  MaskBox region;
  MaskBox box;
};

// Nothing without faces, without an open mouth or with an empty image.
std::optional<TeethRegion> teeth_whitening_region(std::span<const RetouchFace> faces, const WorkingRgb& image);

// The same strength laid into an image-sized grid for the GPU pass (0 outside the region). Nothing as above.
std::optional<TeethMask> teeth_whitening_mask(std::span<const RetouchFace> faces, const WorkingRgb& image);

// The image unchanged for a degree of 0 or below, without faces or without an open mouth.
std::expected<WorkingRgb, std::string> whiten_teeth(std::span<const RetouchFace> faces, WorkingRgb image, float degree);

}  // namespace engine
