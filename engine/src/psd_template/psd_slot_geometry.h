// A photo slot's rectangle and mask from the flattened image of its layers.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "image/decoded_image.h"
#include "psd_template/psd_document.h"

namespace engine::psd {

struct SlotRect {
  int64_t left = 0;
  int64_t top = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const SlotRect&) const = default;
};

// The bounding box of the pixels whose alpha is not 0; none when there are none.
std::optional<SlotRect> opaque_bounds(const DecodedImage& rgba);

// The rectangle of a slot whose layers paint nothing: the layer's bounds, left and top raised to 0, width
// right − left + 1 and height bottom − top + 1 from the layer's own left and top, each taken modulo 65536
// (the layer size as the reader keeps it) and raised to 1.
SlotRect fallback_rect(const PsdRect& bounds);

// The flattened image's pixels inside the rectangle, clear beyond the canvas. Refused above the allocation
// limit.
std::expected<DecodedImage, std::string> canvas_crop(const DecodedImage& flattened, const SlotRect& rect);

// Whether every pixel of the RGBA image is fully transparent.
bool paints_nothing(const DecodedImage& rgba);

// White RGBA of the rectangle's size whose alpha is the flattened image's alpha at the same canvas pixel,
// 0 beyond the canvas. Refused above the allocation limit.
std::expected<DecodedImage, std::string> slot_mask(const DecodedImage& flattened, const SlotRect& rect);

}  // namespace engine::psd
