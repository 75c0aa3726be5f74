// Bridge functions of brush inpainting: the repaired photo written as a file, or returned as a preview.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "bridge/records/inpaint.h"
#include "runtime/engine_error.h"

namespace engine {

// inpaintImage: the full-resolution repair written to the output path, PNG for ".png", JPEG (quality 0 read
// as 1, above 100 as 100, 4:4:4, no EXIF) for ".jpg", ".jpeg" or no extension, under a temporary name renamed
// when complete; another extension is refused before any work. Returns "Inpaint completed".
// Errors: the name's refusal, those of the repair, the encoder's, "无法保存图像 {path}: {cause}".
std::expected<std::string, EngineError> inpaint_image(const std::string& image_path,
                                                      const std::vector<bridge::InpaintStroke>& strokes,
                                                      const std::string& output_path, uint32_t quality);

// inpaintPreview: the repair at preview size as a preview buffer (width, height, RGBA with alpha 255).
std::expected<std::vector<uint8_t>, EngineError> inpaint_preview(const std::string& image_path,
                                                                 const std::vector<bridge::InpaintStroke>& strokes);

}  // namespace engine
