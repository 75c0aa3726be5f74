// Client-selection thumbnails: the photo shrunk to a longest edge, watermarked as the project asks,
// as JPEG with the photo's EXIF carried over, less what guests must not see (exif_guest_fields.h).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "runtime/engine_error.h"
#include "watermark/watermark_inputs.h"

namespace engine {

// Decodes upright, shrinks (Lanczos3, never enlarged, a max edge of 0 gives 1 × 1), draws the watermark
// of `watermark_json` when one is given and valid, encodes 4:2:0 at the quality (0 read as 1, above 100
// as 100) and embeds the photo's EXIF block, less the fields kept from guests, with orientation 1 and
// the thumbnail's size. An invalid or unusable watermark only leaves the watermark out. Errors: those of open_image, the encoder and the
// EXIF writer. Also the bridge function resizePickThumbWithWatermarkJson.
std::expected<std::vector<uint8_t>, EngineError> resize_pick_thumb_with_watermark(
    const std::string& path, uint32_t max_edge, uint8_t quality, const std::optional<std::string>& watermark_json);

// The same with the font finder of text watermarks given.
std::expected<std::vector<uint8_t>, EngineError> resize_pick_thumb_with_watermark_using(
    const std::string& path, uint32_t max_edge, uint8_t quality, const std::optional<std::string>& watermark_json,
    FontFinder find_font);

}  // namespace engine
