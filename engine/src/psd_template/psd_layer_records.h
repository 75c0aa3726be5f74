// The layer info of a PSD's layer and mask section: layer records and the places of their channel data.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "psd_template/psd_document.h"

namespace engine::psd {

struct PsdLayerInfo {
  std::vector<PsdLayer> layers;  // top-most first, group folders and end markers left out
  bool merged_has_transparency = false;
};

// `section` is the content of the layer and mask section (without its length); an empty one has no layers.
std::expected<PsdLayerInfo, std::string> read_layer_info(std::span<const uint8_t> section);

}  // namespace engine::psd
