// A font parsed from a font file's bytes, rasterising single glyphs for watermark text.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One rasterised glyph. xmin and ymin are the offsets of its left and bottom edges from the pen
// position on the baseline (ymin counts upwards); the coverage holds width × height bytes from the top
// row down. Empty (width or height 0) for glyphs without outline and for pixel sizes of 0 or below.
struct GlyphBitmap {
  int32_t xmin = 0;
  int32_t ymin = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  float advance = 0.0f;  // pixels to the next pen position
  std::vector<uint8_t> coverage;
};

// Face 0 of the font file (also of a collection). Not for concurrent use: each rendering thread loads
// its own.
class WatermarkFont {
 public:
  // The rasteriser's error text when the bytes are not a font it reads.
  static std::expected<WatermarkFont, std::string> load(std::vector<uint8_t> bytes);

  WatermarkFont(WatermarkFont&&) noexcept;
  WatermarkFont& operator=(WatermarkFont&&) noexcept;
  ~WatermarkFont();

  // 0 when the font has no glyph for the character.
  uint32_t glyph_index(char32_t code_point) const;
  // `px` is the size in pixels per em.
  GlyphBitmap rasterise(uint32_t glyph_index, float px);

 private:
  struct Face;
  explicit WatermarkFont(std::unique_ptr<Face> face);
  std::unique_ptr<Face> face_;
};

}  // namespace engine
