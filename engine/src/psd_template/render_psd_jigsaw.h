// Filling the photo slots of a PSD collage template with photos and rendering the collage as PNG.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "bridge/records/image_tools.h"
#include "runtime/engine_error.h"

namespace engine {

// Photo j goes into slot j (the parse's order); extra photos are not opened, slots without a photo keep the background (the
// template's preview scaled to width × height, white without one). Each photo covers its slot scaled by
// the output size, is cropped around its pan offset and painted through the slot's mask, which keeps the
// template's resolution, with the template's layers above the slot painted over it again. Errors: those of parse_psd_template, of open_image for a photo, the codec's for
// the preview, a mask or the result, and the memory limit for an output or a scaled photo too large.
// Also the bridge function exportPsdJigsawPng.
std::expected<std::vector<uint8_t>, EngineError> render_psd_jigsaw(
    const std::string& template_path, const std::vector<bridge::PsdJigsawPhotoItem>& photos, uint32_t width,
    uint32_t height);

}  // namespace engine
