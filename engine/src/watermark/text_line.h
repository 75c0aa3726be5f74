// One line of watermark text as a raster: the text colour where glyphs cover, coverage as alpha.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "watermark/rgba_raster.h"
#include "watermark/watermark_font.h"

namespace engine {

struct TextColour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

// The colour bytes of an ARGB value; its alpha byte plays no part.
TextColour text_colour_from_argb(uint32_t argb);

// A glyph with its place on the line: x from the line's pen origin, ymin above the baseline.
struct PlacedGlyph {
  int32_t x = 0;
  int32_t ymin = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> coverage;  // width × height, top row first
};

// The glyphs on one baseline, cut to their common box; where glyphs overlap, a later glyph's non-zero
// coverage wins. None without glyphs.
std::optional<RgbaRaster> compose_text_raster(std::span<const PlacedGlyph> glyphs, TextColour colour);

// Every character of the UTF-8 text in order, without kerning or line breaks (a line feed is drawn as
// the font draws it); characters the font lacks get its glyph 0. None when nothing visible was drawn,
// also for a pixel size of 0 or below.
std::optional<RgbaRaster> render_text_line(WatermarkFont& font, std::string_view text, float px, TextColour colour);

}  // namespace engine
