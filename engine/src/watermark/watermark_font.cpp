#include "watermark/watermark_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <utility>

#include <fmt/core.h>

namespace engine {
// Not anonymous: WatermarkFont::Face holds these handles and has external linkage.
namespace watermark_font_detail {

struct LibraryRelease {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceRelease {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryHandle = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryRelease>;
using FaceHandle = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceRelease>;

}  // namespace watermark_font_detail

namespace {

// The font file is always read at face 0, also for collections.
constexpr FT_Long kFaceIndex = 0;
// Outlines only (no embedded bitmaps), unhinted so that advances keep their fractions.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

std::string freetype_error_text(FT_Error error) {
  const char* text = FT_Error_String(error);
  if (text != nullptr) return text;
  return fmt::format("FreeType error {:#04x}", static_cast<unsigned>(error));
}

// 16.16 fixed point to pixels.
float from_16_16(FT_Fixed value) { return static_cast<float>(static_cast<double>(value) / 65536.0); }

std::vector<uint8_t> copy_coverage(const FT_Bitmap& bitmap) {
  std::vector<uint8_t> coverage(size_t{bitmap.width} * bitmap.rows);
  const auto pitch = static_cast<std::ptrdiff_t>(bitmap.pitch);
  // A negative pitch stores the rows bottom-up: the first row then sits at the far end of the buffer.
  const unsigned char* top_row = pitch >= 0 ? bitmap.buffer : bitmap.buffer - pitch * (bitmap.rows - 1);
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    std::memcpy(&coverage[size_t{row} * bitmap.width], top_row + pitch * row, bitmap.width);
  }
  return coverage;
}

}  // namespace

// The library is per font: FreeType objects of one library must not be used from several threads.
// Members are released in reverse order: the face before its library and before the bytes it reads.
struct WatermarkFont::Face {
  std::vector<uint8_t> bytes;
  watermark_font_detail::LibraryHandle library;
  watermark_font_detail::FaceHandle face;
};

WatermarkFont::WatermarkFont(std::unique_ptr<Face> face) : face_(std::move(face)) {}
WatermarkFont::WatermarkFont(WatermarkFont&&) noexcept = default;
WatermarkFont& WatermarkFont::operator=(WatermarkFont&&) noexcept = default;
WatermarkFont::~WatermarkFont() = default;

std::expected<WatermarkFont, std::string> WatermarkFont::load(std::vector<uint8_t> bytes) {
  auto owned = std::make_unique<Face>();
  owned->bytes = std::move(bytes);
  FT_Library library = nullptr;
  if (const FT_Error error = FT_Init_FreeType(&library); error != 0) {
    return std::unexpected(freetype_error_text(error));
  }
  owned->library.reset(library);
  FT_Face face = nullptr;
  const FT_Error error = FT_New_Memory_Face(library, owned->bytes.data(), static_cast<FT_Long>(owned->bytes.size()),
                                            kFaceIndex, &face);
  if (error != 0) return std::unexpected(freetype_error_text(error));
  owned->face.reset(face);
  return WatermarkFont(std::move(owned));
}

uint32_t WatermarkFont::glyph_index(char32_t code_point) const {
  return FT_Get_Char_Index(face_->face.get(), static_cast<FT_ULong>(code_point));
}

GlyphBitmap WatermarkFont::rasterise(uint32_t glyph_index, float px) {
  GlyphBitmap glyph;
  if (!(px > 0.0f) || !std::isfinite(px)) return glyph;
  FT_Face face = face_->face.get();
  // At 72 dots per inch a point is a pixel; sizes are in 26.6 fixed point.
  const auto size = static_cast<FT_F26Dot6>(std::lround(static_cast<double>(px) * 64.0));
  if (size <= 0 || FT_Set_Char_Size(face, 0, size, 72, 72) != 0) return glyph;
  if (FT_Load_Glyph(face, glyph_index, kLoadFlags) != 0) return glyph;
  glyph.advance = from_16_16(face->glyph->linearHoriAdvance);
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return glyph;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return glyph;
  glyph.xmin = face->glyph->bitmap_left;
  glyph.ymin = face->glyph->bitmap_top - static_cast<int32_t>(bitmap.rows);
  glyph.width = bitmap.width;
  glyph.height = bitmap.rows;
  glyph.coverage = copy_coverage(bitmap);
  return glyph;
}

}  // namespace engine
