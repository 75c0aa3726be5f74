// The engine's working colour image: linear light, ProPhoto primaries, D50 white, three floats a pixel.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "image/rgb8_image.h"

namespace engine {

struct WorkingRgb {
  // Row-major R, G, B; exactly width × height × 3 values.
  std::vector<float> data;
  uint32_t width = 0;
  uint32_t height = 0;
};

using Rgb3f = std::array<float, 3>;
using Matrix3f = std::array<std::array<float, 3>, 3>;

// Computed once per process, in single precision.
const Matrix3f& prophoto_to_srgb_matrix();
const Matrix3f& srgb_to_prophoto_matrix();
// ProPhoto to XYZ (D50) and back, for the CIELAB conversions.
const Matrix3f& prophoto_to_xyz_d50_matrix();
const Matrix3f& xyz_d50_to_prophoto_matrix();

float srgb_decode(float v);
// Clamps to 0..1 first.
float srgb_encode(float v);
// The byte of an sRGB-encoded linear value: srgb_encode(v) × 255 rounded; the first by the formula, the second
// by a table built from it, which gives the same byte for every float.
uint8_t srgb_encoded_byte_exact(float v);
uint8_t srgb_encoded_byte(float v);

// An sRGB-encoded triple (any values) to linear ProPhoto.
Rgb3f srgb_pixel_to_working(Rgb3f srgb);
// Linear ProPhoto to an sRGB-encoded triple in 0..1: matrix, negative floor, highlight roll-off above
// luminance 0.9, encode.
Rgb3f working_pixel_to_srgb(Rgb3f working);

// The display forms of the skin steps: linear sRGB as is; plain, clamped to 0..1 and encoded with no floor
// or roll-off. Back from either clamps each channel to 0..1 first, so pixels return inside the sRGB gamut.
Rgb3f working_pixel_to_srgb_linear(Rgb3f working);
Rgb3f working_pixel_to_srgb_plain(Rgb3f working);
Rgb3f srgb_linear_to_working(Rgb3f linear);
Rgb3f srgb_plain_to_working(Rgb3f encoded);

WorkingRgb working_rgb_from_rgb8(const Rgb8Image& image);
// The same values written over `out`, which is resized to the image first: a buffer of that size already
// held is reused rather than a fresh one faulted in.
void working_rgb_from_rgb8_into(const Rgb8Image& image, WorkingRgb& out);
// "working rgb size" when data holds fewer than width × height × 3 values.
std::expected<Rgb8Image, std::string> working_rgb_to_rgb8(const WorkingRgb& image);
// The same bytes as working_rgb_to_rgb8, written as RGBA with opaque alpha into `rgba` (width × height × 4
// bytes), in one pass. "working rgb size" as above, "rgba size" when `rgba` has another length.
std::expected<void, std::string> working_rgb_into_rgba(const WorkingRgb& image, std::span<uint8_t> rgba);
// The same, with the same bytes also written into `copy` (empty, or as long as `rgba`): each block is copied
// while it is still in the cache, which costs less than copying the whole of `rgba` afterwards.
std::expected<void, std::string> working_rgb_into_rgba_twice(const WorkingRgb& image, std::span<uint8_t> rgba,
                                                             std::span<uint8_t> copy);

std::vector<float> working_rgb_to_gpu_srgb01(std::span<const float> data);
// "gpu_srgb01_f32 len mismatch"
std::expected<WorkingRgb, std::string> gpu_srgb01_to_working_rgb(std::span<const float> srgb01, uint32_t width,
                                                                 uint32_t height);
// Negative and NaN values become 0. "linear_prophoto_f32 dimensions overflow",
// "linear_prophoto_f32 len mismatch"
std::expected<WorkingRgb, std::string> working_rgb_from_linear_prophoto(uint32_t width, uint32_t height,
                                                                        std::span<const float> data);
// "gpu_prophoto_f32 len mismatch"
std::expected<WorkingRgb, std::string> gpu_prophoto_to_working_rgb(std::span<const float> data, uint32_t width,
                                                                   uint32_t height);

// Nearest-neighbour proxy with the long side at most 1024; a copy when it already fits.
WorkingRgb working_rgb_downscale_1024(const WorkingRgb& image);

}  // namespace engine
