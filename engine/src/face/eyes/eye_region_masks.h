// How open an eye is and the soft masks of its white, its iris and its whole opening, drawn in photo
// pixels from the face-mesh points of the eye (mapped into the photo by the caller).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bridge/array2f32.h"
#include "face/detection/detected_face.h"

namespace engine {

// Below this aspect ratio an eye counts as closed; from kFullyOpenEyeRatio on it counts fully open.
inline constexpr float kOpenEyeMinRatio = 0.15f;
inline constexpr float kFullyOpenEyeRatio = 0.25f;

// Inclusive row and column ranges in photo pixels.
struct MaskRect {
  uint32_t first_row = 0;
  uint32_t last_row = 0;
  uint32_t first_column = 0;
  uint32_t last_column = 0;
  bool operator==(const MaskRect&) const = default;
};

// The masks of one eye, values 0..1, drawn in a frame of the photo about the eye: row r, column c of a
// mask is photo pixel (first_row + r, first_column + c), and every pixel outside the frame is zero. The
// frame holds the eye's rectangle grown by the smoothing radius, so an eye costs its size, not the photo's.
// An eye treated as closed has empty masks and valid false.
struct EyeRegionMasks {
  bridge::Array2F32 white_mask;
  bridge::Array2F32 iris_mask;
  bridge::Array2F32 eye_mask;
  float ear = 0;
  float openness = 0;
  bool valid = false;
  uint32_t first_row = 0;
  uint32_t first_column = 0;
};

// One mask of `masks` laid into a zero mask of the photo's size (rows × columns = height × width).
bridge::Array2F32 photo_sized_eye_mask(const EyeRegionMasks& masks, const bridge::Array2F32& mask, uint32_t width,
                                       uint32_t height);

// (|p2 − p4| + |p3 − p5|) / (2 |p0 − p1|) over the six points named by `indices`; 0 when the corners
// p0, p1 lie closer than 1e-6.
float eye_aspect_ratio(std::span<const FacePoint> points, const std::array<size_t, 6>& indices);

// 0 for a closed eye, rising linearly to 1 between the closed and the fully open ratio.
float eye_openness(float ear);

// The three masks of one eye: the polygon of the 16 contour points, the iris disk around the 4 iris
// points, and the white between them, each smoothed by a box mean. With `valid` false all masks are empty.
EyeRegionMasks build_eye_region_masks(uint32_t width, uint32_t height, std::span<const FacePoint> points,
                                      const std::array<size_t, 16>& contour, float ear, float openness,
                                      const std::array<size_t, 4>& iris, bool valid);

// A mask of the same size, zero except over `rect` grown by `radius` (clipped to the mask), where each
// value is the mean of `mask` over the (2·radius + 1)² window clipped to the mask.
bridge::Array2F32 box_mean_in_region(const bridge::Array2F32& mask, uint32_t radius, const MaskRect& rect);

// The pieces of the mask drawing, exposed for their own tests.

// The x positions where the closed polygon's edges cross the integer row `row`, ascending. An edge counts
// its end with the smaller y and not the one with the larger y; a level edge never counts.
std::vector<float> polygon_row_crossings(std::span<const FacePoint> polygon, float row);

// Sets to 1 the columns between the first and second crossing, the third and fourth, ..., clipped to the
// row; an unpaired last crossing is ignored.
void fill_crossing_pairs(std::span<float> row, std::span<const float> crossings);
// The same for a photo row of `photo_width` columns of which `part` holds the columns from `first_column` on.
void fill_crossing_pairs_in_part(std::span<float> part, uint32_t first_column, uint32_t photo_width,
                                 std::span<const float> crossings);

struct IrisDisk {
  FacePoint centre;
  float radius = 0;
};

// Centred on the mean of the boundary points, reaching the farthest of them plus twice the spread of
// their distances, at least 2 pixels beyond.
IrisDisk iris_disk(std::span<const FacePoint, 4> boundary);

}  // namespace engine
