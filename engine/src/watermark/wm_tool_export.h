// The batch watermark tool's export of one photo: watermarked at full resolution and written as PNG or
// JPEG.
#pragma once

#include <expected>
#include <string>

#include "runtime/engine_error.h"
#include "watermark/watermark_inputs.h"

namespace engine {

// Parses the settings ("wm json: " with the reader's description when they are not valid). At opacity 0
// the input file is copied unchanged ("copy: " on failure), nothing decoded. Otherwise the photo is
// decoded upright, watermarked, and written as 8-bit RGB PNG when the output path ends in ".png" in any
// case ("png save: " on failure, no EXIF), else as 4:4:4 JPEG at quality 100 with the input's EXIF block
// (orientation 1, the photo's size; "jpeg write: " when the file cannot be written). Other errors: those
// of open_image, the watermark, the encoder and the EXIF writer. Also the bridge function
// exportWatermarkToolImage.
std::expected<void, EngineError> export_watermark_tool_image(const std::string& input_path,
                                                             const std::string& output_path,
                                                             const std::string& settings_json);

// The same with the font finder of text watermarks given.
std::expected<void, EngineError> export_watermark_tool_image_using(const std::string& input_path,
                                                                   const std::string& output_path,
                                                                   const std::string& settings_json,
                                                                   FontFinder find_font);

}  // namespace engine
