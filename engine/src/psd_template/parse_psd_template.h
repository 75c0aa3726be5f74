// Reading a layered PSD collage template: canvas size, photo slots with their rectangles and masks, and a
// preview of the whole template.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "bridge/records/image_tools.h"
#include "runtime/engine_error.h"

namespace engine {

// Slots are the layers whose names contain "照片", in the order the numbers in their names give (see
// order_slots_by_name_number), each with the layers above it that cover it. Errors: the system's text when the file
// cannot be read; "不是有效的 PSD 文件: {path}" without the "8BPS" signature; the reader's message for a
// file it rejects (version, limits, truncation, memory); the PNG encoder's message. Also the bridge
// function parsePsdTemplate.
std::expected<bridge::PsdTemplateParseResult, EngineError> parse_psd_template(const std::string& path);

// The same for the bytes of a file already read; `path` only names the file in messages.
std::expected<bridge::PsdTemplateParseResult, EngineError> parse_psd_template_bytes(std::span<const uint8_t> bytes,
                                                                                    const std::string& path);

}  // namespace engine
