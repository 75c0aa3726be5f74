// Putting a stored AI repaint patch back: the patch brought to its crop's size, and its blend into an image
// or its own layer, with a soft edge around the selection.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "bridge/records/group_photo_edit.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr int32_t kAiPatchMaxFeather = 12;

struct PlacedAiPatch {
  Rgb8Image patch;  // RGB at the crop's size in context pixels
  uint32_t selection_left = 0;
  uint32_t selection_top = 0;
  uint32_t selection_width = 1;
  uint32_t selection_height = 1;
  uint32_t offset_x = 0;  // where the selection starts inside the crop
  uint32_t offset_y = 0;
  int32_t feather = 0;  // soft edge in output pixels, 0..12
};

// The patch for an image of width × height whose context space is reference width × height (0: the image's
// own side). Error "decode patch jpeg" with the decoder's text.
std::expected<PlacedAiPatch, EngineError> place_ai_patch(std::span<const uint8_t> patch_bytes,
                                                         const bridge::OgpAiInpaintCropContext& context,
                                                         uint32_t width, uint32_t height, uint32_t reference_width,
                                                         uint32_t reference_height);

// A copy of the image with the patch blended over the selection. Errors of place_ai_patch.
std::expected<Rgb8Image, EngineError> blend_ai_patch(const Rgb8Image& image, std::span<const uint8_t> patch_bytes,
                                                     const bridge::OgpAiInpaintCropContext& context,
                                                     uint32_t reference_width, uint32_t reference_height);

// The patch alone as an RGBA layer of width × height, transparent elsewhere, its alpha the blend weight.
struct RgbaLayer {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // width × height × 4
};
std::expected<RgbaLayer, EngineError> render_ai_patch_layer(uint32_t width, uint32_t height,
                                                            std::span<const uint8_t> patch_bytes,
                                                            const bridge::OgpAiInpaintCropContext& context,
                                                            uint32_t reference_width, uint32_t reference_height);

}  // namespace engine
