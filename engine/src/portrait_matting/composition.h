// Placing a cut-out on a background: transparent, a solid colour, or a two-colour linear or radial
// gradient mixed in linear light; moving and scaling the person; blending its edges into the background;
// the 8-bit conversion (error diffusion, or noise for radial gradients); the crop and the preview buffer.
// Every noise is a pure function of the pixel position, so the same inputs give the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "bridge/records/matting.h"
#include "image/rgb8_image.h"
#include "portrait_matting/rgba_cutout.h"

namespace engine {

struct CompositionParams {
  bridge::MattingBackground background;
  bridge::SubjectPlacement placement;
  bridge::CropRect crop;
};

using Colour = std::array<uint8_t, 3>;

enum class BackgroundKind { transparent, solid, linear, radial };

struct ResolvedBackground {
  BackgroundKind kind = BackgroundKind::transparent;
  Colour first{};
  Colour second{};
};

// The kind in the order: no first colour, radial, linear, solid. `white_default` stands white in for a
// missing first colour (ID photos are never transparent).
ResolvedBackground resolve_background(const bridge::MattingBackground& background, bool white_default);

struct Placement {
  float offset_x = 0;
  float offset_y = 0;
  float scale = 1;  // clamped to 0.05..4
  bool active = false;
};
Placement resolve_placement(const bridge::SubjectPlacement& placement);

// R, G, B floats 0..1 interleaved, width × height.
struct BackgroundBuffer {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<float> rgb;
};

void fill_linear_gradient(BackgroundBuffer& buffer, Colour first, Colour second, float angle_degrees);
void fill_radial_gradient(BackgroundBuffer& buffer, Colour first, Colour second, float centre_x, float centre_y,
                          float radius);

void composite_over_background(const Rgba8Image& cutout, BackgroundBuffer& buffer);
void composite_transformed_over_background(const Rgba8Image& cutout, BackgroundBuffer& buffer,
                                           const Placement& placement);

Rgb8Image quantize_floyd_steinberg(const BackgroundBuffer& buffer);
Rgb8Image quantize_with_noise(const BackgroundBuffer& buffer);

// Four floats 0..1 at (x, y), clamped into the image; zeros for an empty image.
std::array<float, 4> sample_rgba_bilinear(const Rgba8Image& image, float x, float y);

// The cut-out moved and scaled on a transparent image of its size.
Rgba8Image transform_subject(const Rgba8Image& cutout, const Placement& placement);

// The crop when all four values are given, the image is not empty and width and height are above 0;
// else the image unchanged.
Rgb8Image crop_to_params(Rgb8Image image, const bridge::CropRect& crop);
Rgba8Image crop_to_params(Rgba8Image image, const bridge::CropRect& crop);

// Steps before the crop: RGBA for the transparent kind, else the background with alpha 255.
Rgba8Image compose_rgba(const Rgba8Image& cutout, const CompositionParams& params);
// The other kinds as RGB; the transparent kind must have been excluded by the caller.
Rgb8Image compose_on_background(const Rgba8Image& cutout, const ResolvedBackground& background,
                                const CompositionParams& params);

// Width and height (little-endian u32) and the RGBA bytes of compose_rgba, without crop.
std::vector<uint8_t> build_preview_bytes(const Rgba8Image& cutout, const CompositionParams& params);

}  // namespace engine
