// The crop tool's edits on an exported picture: flips, quarter turns, a fine rotation and the crop.
#pragma once

#include <cstdint>

#include "image/rgb8_image.h"

namespace engine {

struct ExportCrop {
  // Fractions of the width and height after the turns.
  double left = 0.0;
  double top = 0.0;
  double right = 1.0;
  double bottom = 1.0;
  double angle = 0.0;  // degrees
  bool flip_h = false;
  bool flip_v = false;
  uint32_t rotation90 = 0;  // clockwise quarter turns; only the value modulo 4 counts
};

// The values as the geometry uses them: a rectangle with a non-finite value is the full frame, a
// non-finite angle is 0.
ExportCrop trusted_crop(ExportCrop crop);

// Whether the edits leave the picture as it is.
bool is_identity_geometry(const ExportCrop& crop);

Rgb8Image flip_horizontal(const Rgb8Image& image);
Rgb8Image flip_vertical(const Rgb8Image& image);
Rgb8Image rotate_quarter_clockwise(const Rgb8Image& image);
// Same size, zero-filled where the turned picture does not reach; bilinear samples.
Rgb8Image rotate_fine(const Rgb8Image& image, double degrees);
// The rectangle of the fractions, at least one pixel each way and inside the picture.
Rgb8Image crop_fractions(const Rgb8Image& image, double left, double top, double right, double bottom);

// Every edit in order: flips, turns, fine rotation, crop. The crop values are trusted as trusted_crop says.
Rgb8Image apply_export_geometry(Rgb8Image image, const ExportCrop& crop);

}  // namespace engine
