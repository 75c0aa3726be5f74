// What both watermark features take from their settings: the opacity, the text raster and the check
// that a picture file is there.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "watermark/rgba_raster.h"

namespace engine {

// The bytes of the font to draw watermark text with, none when no suitable font is installed.
// find_cjk_font in the product; tests pass their own.
using FontFinder = std::optional<std::vector<uint8_t>> (*)();

// A percentage clamped to 0..100, as a fraction.
float opacity_from_percent(int32_t percent);

// The text without white space at its ends, drawn in the colour of `argb` at `px` pixels per em. None
// when the trimmed text is empty, no font is found (the finder logs that) or nothing visible is drawn;
// the rasteriser's text when the found font does not parse.
std::expected<std::optional<RgbaRaster>, std::string> render_watermark_text(const std::optional<std::string>& text,
                                                                            float px, uint32_t argb,
                                                                            FontFinder find_font);

// Whether the file's metadata can be read; a picture watermark whose file is gone is skipped.
bool picture_file_present(const std::string& path);

}  // namespace engine
