// Compositing a chosen set of layers into one canvas-size image.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <vector>

#include "image/decoded_image.h"
#include "psd_template/psd_document.h"

namespace engine::psd {

// 8-bit RGBA of canvas size, transparent where no chosen layer paints. Layers (indices into the document's
// top-most-first list) are painted bottom to top with the normal "over" rule whatever their blend mode;
// hidden layers paint nothing; opacity and user masks scale alpha. A layer clipped to a base that is in
// the set shows only where the base does (nowhere when the base is hidden); one whose base is not in the
// set paints as an ordinary layer. Fails on a layer whose data cannot be decoded or on the memory limit.
std::expected<DecodedImage, std::string> flatten_layers(const PsdDocument& document,
                                                        const std::vector<size_t>& indices);

}  // namespace engine::psd
