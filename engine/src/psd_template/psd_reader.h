// The PSD reader: version 1 files in greyscale or RGB at 8, 16 or 32 bits per sample.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "psd_template/psd_document.h"

namespace engine::psd {

// Reads the header, the layer records and the places of all pixel data; decodes no pixels. The document
// refers into `bytes`, which must outlive it. Errors name the rule the file breaks or where it ends.
std::expected<PsdDocument, std::string> read_psd(std::span<const uint8_t> bytes);

}  // namespace engine::psd
