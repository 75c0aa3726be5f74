// A layer's pixels as 8-bit RGBA over its bounds, with its opacity and its user mask folded into alpha.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "psd_template/psd_document.h"

namespace engine::psd {

struct LayerPixels {
  PsdRect rect;  // the layer's bounds; empty when the layer has no pixels
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // width × height × 4
};

// Missing colour channels read as 0, a missing transparency channel as opaque. A disabled mask or a mask
// without data is ignored. The whole layer is checked against the allocation limit before decoding.
std::expected<LayerPixels, std::string> decode_layer_pixels(const PsdLayer& layer, const PsdHeader& header);

}  // namespace engine::psd
