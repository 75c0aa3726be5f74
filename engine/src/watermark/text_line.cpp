/*
 * Lays glyphs along a baseline and paints them into one raster. render_text_line decodes the text,
 * rasterises each character and advances the pen, then compose_text_raster measures the common box
 * and draws the glyphs in order. Glyph coordinates grow upwards from the baseline while raster
 * rows grow downwards, so drawing flips the vertical axis.
 */
#include "watermark/text_line.h"

#include <algorithm>
#include <limits>

#include "bridge/utf8.h"
#include "runtime/saturating_cast.h"

namespace engine {
namespace {

constexpr char32_t kReplacementCharacter = U'\uFFFD';

// The inverted limits let the first glyph set every edge; they are not a usable box until then.
struct LineBox {
  int64_t left = std::numeric_limits<int64_t>::max();
  int64_t right = std::numeric_limits<int64_t>::min();
  int64_t bottom = std::numeric_limits<int64_t>::max();
  int64_t top = std::numeric_limits<int64_t>::min();
};

LineBox line_box(std::span<const PlacedGlyph> glyphs) {
  LineBox box;
  for (const PlacedGlyph& glyph : glyphs) {
    box.left = std::min<int64_t>(box.left, glyph.x);
    // Widened before adding, since x plus width can exceed 32 bits.
    box.right = std::max<int64_t>(box.right, int64_t{glyph.x} + glyph.width);
    box.bottom = std::min<int64_t>(box.bottom, glyph.ymin);
    box.top = std::max<int64_t>(box.top, int64_t{glyph.ymin} + glyph.height);
  }
  return box;
}

uint32_t box_extent(int64_t low, int64_t high) {
  // Keeps each side at least one pixel and within uint32.
  return static_cast<uint32_t>(std::clamp<int64_t>(high - low, 1, std::numeric_limits<uint32_t>::max()));
}

void draw_glyph(RgbaRaster& raster, const PlacedGlyph& glyph, const LineBox& box, TextColour colour) {
  const int64_t first_column = int64_t{glyph.x} - box.left;
  // With a box top of 10, a glyph with ymin 0 and height 7 starts at row 3.
  const int64_t first_row = box.top - (int64_t{glyph.ymin} + glyph.height);
  for (uint32_t r = 0; r < glyph.height; ++r) {
    const int64_t row = first_row + r;
    if (row < 0 || row >= raster.height) continue;
    for (uint32_t c = 0; c < glyph.width; ++c) {
      const uint8_t value = glyph.coverage[size_t{r} * glyph.width + c];
      const int64_t column = first_column + c;
      // Skipping zero coverage keeps a glyph's blank corners from erasing an earlier glyph beneath
      // them.
      if (value == 0 || column < 0 || column >= raster.width) continue;
      uint8_t* pixel = &raster.pixels[raster.offset(static_cast<uint32_t>(column), static_cast<uint32_t>(row))];
      pixel[0] = colour.red;
      pixel[1] = colour.green;
      pixel[2] = colour.blue;
      pixel[3] = value;
    }
  }
}

// Bytes that start no valid UTF-8 sequence read as the replacement character.
char32_t code_point_at(std::string_view text, size_t pos, size_t& length) {
  const bridge::Utf8Step step = bridge::utf8_step(text, pos);
  length = step.length;
  return step.valid ? step.code_point : kReplacementCharacter;
}

}  // namespace

TextColour text_colour_from_argb(uint32_t argb) {
  // The casts keep the low byte of each shift: 0xFF336699 gives 0x33, 0x66, 0x99.
  return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb)};
}

std::optional<RgbaRaster> compose_text_raster(std::span<const PlacedGlyph> glyphs, TextColour colour) {
  // line_box needs at least one glyph, as the width of its starting limits would overflow.
  if (glyphs.empty()) return std::nullopt;
  const LineBox box = line_box(glyphs);
  RgbaRaster raster = transparent_raster(box_extent(box.left, box.right), box_extent(box.bottom, box.top));
  for (const PlacedGlyph& glyph : glyphs) draw_glyph(raster, glyph, box, colour);
  return raster;
}

std::optional<RgbaRaster> render_text_line(WatermarkFont& font, std::string_view text, float px, TextColour colour) {
  std::vector<PlacedGlyph> glyphs;
  float pen = 0.0f;
  // code_point_at sets length in the body, before the loop step adds it to pos.
  for (size_t pos = 0, length = 0; pos < text.size(); pos += length) {
    GlyphBitmap glyph = font.rasterise(font.glyph_index(code_point_at(text, pos, length)), px);
    if (glyph.width != 0 && glyph.height != 0 && !glyph.coverage.empty()) {
      // The pen keeps its fraction and only the placement uses whole pixels, so conversion errors
      // do not add up along the line. The sum is a double, so it cannot overflow int32.
      const double x = static_cast<double>(glyph.xmin) + saturate_cast<int32_t>(pen);
      glyphs.push_back({saturate_cast<int32_t>(x), glyph.ymin, glyph.width, glyph.height,
                        std::move(glyph.coverage)});
    }
    // Blank glyphs such as a space are not drawn but still move the pen.
    pen += glyph.advance;
  }
  return compose_text_raster(glyphs, colour);
}

}  // namespace engine
