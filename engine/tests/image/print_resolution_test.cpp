// A print resolution read from EXIF, a JFIF header and a PNG's pHYs chunk, and written back in the JFIF and
// pHYs forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/exif/exif_resolution.h"
#include "image/jpeg/jfif_density.h"
#include "image/png_phys.h"
#include "image/print_resolution.h"

namespace engine::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// An EXIF rational is two 32-bit numbers, numerator first, written here high byte first: 300/1
// becomes 00 00 01 2C 00 00 00 01. The count is 1 because the pair is one value. Directory 0 is
// the main image, 1 the thumbnail.
ExifField rational_field(uint16_t tag, uint32_t numerator, uint32_t denominator, uint8_t directory = 0) {
  Bytes value;
  for (const uint32_t part : {numerator, denominator})
    for (const int shift : {24, 16, 8, 0}) value.push_back(static_cast<uint8_t>(part >> shift));
  return ExifField{tag, ExifContext::Tiff, directory, static_cast<uint16_t>(ExifType::Rational), 1, value};
}

// Tag 0x0128 is the resolution unit: code 2 means inches, 3 centimetres.
ExifField unit_field(uint16_t code) { return exif_short_field(0x0128, ExifContext::Tiff, code); }

struct ExifCase {
  const char* name;
  ExifBlock block;
  std::optional<PrintResolution> expected;
};

TEST(ExifPrintResolution, ReadsTheMainImagesResolutionInItsUnit) {
  // Tag 0x011A is the horizontal resolution and 0x011B the vertical one. The centimetre case gives
  // Y as 236/2, so the fraction has to be divided out to reach 118.
  const ExifField x300 = rational_field(0x011A, 300, 1);
  const ExifCase cases[] = {
      {"no unit means inches, no Y means X's", {x300}, PrintResolution{300, 300, ResolutionUnit::Inch}},
      {"centimetres", {x300, rational_field(0x011B, 236, 2), unit_field(3)},
       PrintResolution{300, 118, ResolutionUnit::Centimetre}},
      {"a LONG unit", {x300, exif_long_field(0x0128, ExifContext::Tiff, 2)}, PrintResolution{300, 300, ResolutionUnit::Inch}},
      {"unit 1 is no absolute unit", {x300, unit_field(1)}, std::nullopt},
      {"an unknown unit", {x300, unit_field(7)}, std::nullopt},
      {"a zero denominator", {rational_field(0x011A, 300, 0)}, std::nullopt},
      {"a zero resolution", {rational_field(0x011A, 0, 1)}, std::nullopt},
      {"the thumbnail's only", {rational_field(0x011A, 72, 1, 1)}, std::nullopt},
      {"none at all", {unit_field(2)}, std::nullopt},
  };
  for (const ExifCase& c : cases) EXPECT_EQ(exif_print_resolution(c.block), c.expected) << c.name;
}

// The smallest JPEG with a JFIF header: start marker, APP0 segment, an empty scan and the end
// marker. The segment length 16 counts its own two bytes but not the marker. The density unit sits
// at byte 13, X at bytes 14 and 15, Y at 16 and 17, high byte first.
Bytes jfif_jpeg(uint8_t units, uint16_t x, uint16_t y) {
  return {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, units,
          static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x), static_cast<uint8_t>(y >> 8), static_cast<uint8_t>(y),
          0, 0, 0xFF, 0xDA, 0, 2, 0xFF, 0xD9};
}

TEST(JfifResolution, ReadsInchesAndCentimetresAndWritesThemBack) {
  EXPECT_EQ(read_jfif_resolution(jfif_jpeg(1, 300, 240)), (PrintResolution{300, 240, ResolutionUnit::Inch}));
  EXPECT_EQ(read_jfif_resolution(jfif_jpeg(2, 118, 118)), (PrintResolution{118, 118, ResolutionUnit::Centimetre}));
  // Unit 0 gives only an aspect ratio, 3 is not defined, a zero on one axis voids both, and the
  // last input ends right after the start marker.
  for (const Bytes& unstated : {jfif_jpeg(0, 1, 1), jfif_jpeg(3, 300, 300), jfif_jpeg(1, 0, 300), Bytes{0xFF, 0xD8}})
    EXPECT_EQ(read_jfif_resolution(unstated), std::nullopt);
  // The header starts with unit 0, which reads as no resolution, so the value read back can only
  // come from the write. The form holds whole numbers, hence 118.11 comes back as 118.
  Bytes jpeg = jfif_jpeg(0, 1, 1);
  ASSERT_TRUE(write_jfif_density(jpeg, jfif_density({118.11, 118.11, ResolutionUnit::Centimetre})));
  EXPECT_EQ(read_jfif_resolution(jpeg), (PrintResolution{118, 118, ResolutionUnit::Centimetre}));
}

TEST(PrintResolutionForms, TheJfifAndPhysFormsRoundInTheirOwnUnits) {
  EXPECT_EQ(jfif_density({300, 240, ResolutionUnit::Inch}), (JfifDensity{1, 300, 240}));
  // JFIF has no metre unit, so metres turn into inches: 11811 × 0.0254 = 299.9994, which rounds to
  // 300.
  EXPECT_EQ(jfif_density({11811, 11811, ResolutionUnit::Metre}), (JfifDensity{1, 300, 300}));
  EXPECT_EQ(jfif_density({118.4, 118.6, ResolutionUnit::Centimetre}), (JfifDensity{2, 118, 119}));
  // Each axis is held to 1 through 65535, the range of a 16-bit field without zero: 0.2 would
  // round to 0, which the reader takes as no resolution.
  EXPECT_EQ(jfif_density({100000, 0.2, ResolutionUnit::Inch}), (JfifDensity{1, 65535, 1}));
  // An inch is 0.0254 m: 300 / 0.0254 = 11811.02 gives 11811, and 72 / 0.0254 = 2834.6 gives 2835.
  EXPECT_EQ(png_pixels_per_metre({300, 72, ResolutionUnit::Inch}), (PngPixelsPerMetre{11811, 2835}));
  EXPECT_EQ(png_pixels_per_metre({118, 118, ResolutionUnit::Centimetre}), (PngPixelsPerMetre{11800, 11800}));
  EXPECT_EQ(png_pixels_per_metre({11811, 11811, ResolutionUnit::Metre}), (PngPixelsPerMetre{11811, 11811}));
}

// The length field counts the data alone, not the type or the CRC, so a reader steps over a chunk
// by its length plus 12 bytes.
void append_chunk(Bytes& png, const std::string& type, const Bytes& data) {
  for (const int shift : {24, 16, 8, 0}) png.push_back(static_cast<uint8_t>(data.size() >> shift));
  png.insert(png.end(), type.begin(), type.end());
  png.insert(png.end(), data.begin(), data.end());
  png.insert(png.end(), 4, 0);  // the CRC, not checked here
}

// Nine bytes: X and Y as 32-bit numbers, high byte first, then the unit, where 1 means per metre
// and 0 an aspect ratio only.
Bytes phys(uint32_t x, uint32_t y, uint8_t unit) {
  Bytes data;
  for (const uint32_t value : {x, y})
    for (const int shift : {24, 16, 8, 0}) data.push_back(static_cast<uint8_t>(value >> shift));
  data.push_back(unit);
  return data;
}

Bytes png_with(const std::vector<std::pair<std::string, Bytes>>& chunks) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const auto& [type, data] : chunks) append_chunk(png, type, data);
  return png;
}

TEST(PngResolution, ReadsPhysPerMetreBeforeTheImageData) {
  const Bytes header(13, 0);
  // The 40 bytes of text between header and pHYs make the reader skip a chunk it does not need by
  // its length.
  EXPECT_EQ(read_png_resolution(png_with({{"IHDR", header}, {"tEXt", Bytes(40, 'a')}, {"pHYs", phys(11811, 2835, 1)}})),
            (PrintResolution{11811, 2835, ResolutionUnit::Metre}));
  // Each input lacks one thing the reader needs: a real unit, a place before IDAT, all nine data
  // bytes or the PNG signature. None may yield a value.
  const struct {
    const char* name;
    Bytes png;
  } unstated[] = {
      {"aspect ratio only", png_with({{"IHDR", header}, {"pHYs", phys(1, 1, 0)}})},
      {"after the image data", png_with({{"IHDR", header}, {"IDAT", Bytes(5, 0)}, {"pHYs", phys(11811, 11811, 1)}})},
      {"a short chunk", png_with({{"IHDR", header}, {"pHYs", Bytes(5, 1)}})},
      {"no signature", Bytes(40, 0)},
  };
  for (const auto& c : unstated) EXPECT_EQ(read_png_resolution(c.png), std::nullopt) << c.name;
  Bytes cut = png_with({{"IHDR", header}, {"pHYs", phys(11811, 11811, 1)}});
  // The last eight bytes are the CRC and four of the nine data bytes, so the chunk still announces
  // 9 bytes while only 5 are left.
  cut.resize(cut.size() - 8);
  EXPECT_EQ(read_png_resolution(cut), std::nullopt) << "a chunk that runs past the end";
}

}  // namespace
}  // namespace engine::testing
