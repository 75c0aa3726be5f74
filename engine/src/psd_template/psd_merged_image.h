// The merged image a PSD stores after its layers: the whole picture as the file's author last saw it.
#pragma once

#include <expected>
#include <string>

#include "image/decoded_image.h"
#include "psd_template/psd_document.h"

namespace engine::psd {

// 8-bit RGBA of canvas size: grey is replicated, the transparency channel becomes alpha when the file
// marks one, else the image is opaque. Raw and RLE data are read; ZIP data fails with a clear message.
std::expected<DecodedImage, std::string> read_merged_image(const PsdDocument& document);

}  // namespace engine::psd
