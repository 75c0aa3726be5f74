// The EXIF block the engine writes: which fields pass, which are replaced, the big-endian TIFF bytes, and
// where the APP1 segment lands in a JPEG stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/exif/exif_jpeg_segment.h"
#include "image/exif/exif_tiff_writer.h"
#include "support/exif_fixtures.h"

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;

// Checks the EXIF path in its three stages: fields are selected and replaced, written as a
// big-endian TIFF block, then placed in a JPEG as an APP1 segment. The small helpers build source
// fields with big-endian value bytes. Some tests compare the block byte for byte, others parse it
// back into named values. The writer and the splice are also called directly, to reach input that
// the combined calls would alter first. The last tests run the whole chain, including a block that
// is too large to embed.
ExifField field(uint16_t tag, ExifContext context, ExifType type, uint32_t count, Bytes value, uint8_t directory = 0) {
  return ExifField{tag, context, directory, static_cast<uint16_t>(type), count, std::move(value)};
}

// TIFF counts the closing zero of a text, so "Ab" becomes three bytes with a count of 3.
ExifField ascii(uint16_t tag, const std::string& text) {
  Bytes value(text.begin(), text.end());
  value.push_back(0);
  return field(tag, ExifContext::Tiff, ExifType::Ascii, static_cast<uint32_t>(value.size()), value);
}

TEST(ExifBlockBytes, UprightSrgbBlockWithoutDimensions) {
  // Orientation 6 and the uncalibrated colour space 65535 must both come out as 1: the pixels are
  // written upright and as sRGB.
  const ExifBlock source = {ascii(271, "Ab"), exif_short_field(274, ExifContext::Tiff, 6),
                            exif_short_field(40961, ExifContext::Exif, 65535)};
  // A directory takes 2 bytes for the count, 12 per entry and 4 for the link to the next one. IFD0
  // starts at 8 with three entries, so the Exif directory starts at 8 + 2 + 36 + 4 = 50, or 0x32.
  // Values of up to four bytes sit inside their entry, padded with zeros.
  const Bytes expected = {
      0x4D, 0x4D, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,                          // "MM", 42, IFD0 at 8
      0x00, 0x03,                                                              // IFD0: 3 entries
      0x01, 0x0F, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x41, 0x62, 0x00, 0x00,  // Make "Ab"
      0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,  // Orientation 1
      0x87, 0x69, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x32,  // Exif IFD at 50
      0x00, 0x00, 0x00, 0x00,                                                  // no IFD1
      0x00, 0x01,                                                              // Exif IFD: 1 entry
      0xA0, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,  // ColorSpace sRGB
      0x00, 0x00, 0x00, 0x00};
  const auto block = build_exif_block(source, std::nullopt, std::nullopt);
  ASSERT_TRUE(block) << block.error().text();
  EXPECT_EQ(*block, expected);
}

TEST(ExifBlockBytes, DimensionsOutOfLineValuesGpsAndThumbnailDirectory) {
  // The source has a width of 4000 in two places but no ImageLength, PixelYDimension or
  // ColorSpace. The block must get these three added as well as the widths replaced.
  const ExifBlock source = {
      field(34665, ExifContext::Tiff, ExifType::Long, 1, {0, 0, 0, 99}),  // the source's pointer: rebuilt
      field(256, ExifContext::Tiff, ExifType::Long, 1, {0, 0, 0x0F, 0xA0}),
      ascii(272, "ABCD"),
      exif_short_field(274, ExifContext::Tiff, 8),
      field(282, ExifContext::Tiff, ExifType::Rational, 1, {0, 0, 0, 72, 0, 0, 0, 1}),
      field(40962, ExifContext::Exif, ExifType::Long, 1, {0, 0, 0x0F, 0xA0}),
      field(0, ExifContext::Gps, ExifType::Byte, 4, {2, 3, 0, 0}),
      field(259, ExifContext::Tiff, ExifType::Short, 1, {0, 6}, 1),
      field(513, ExifContext::Tiff, ExifType::Long, 1, {0, 0, 1, 0}, 1),  // thumbnail data: not carried
  };
  // IFD0 has seven entries and ends at 8 + 2 + 84 + 4 = 98, where its long values begin: five text
  // bytes padded to six, then the rational at 104. The Exif directory follows at 112 and takes 42
  // bytes, the GPS one at 154 takes 18, and IFD1 lands at 172. A change in the order or padding
  // moves every later offset.
  const Bytes expected = {
      0x4D, 0x4D, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,
      0x00, 0x07,                                                              // IFD0 at 8: 7 entries
      0x01, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0x80,  // ImageWidth 640
      0x01, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0xE0,  // ImageLength 480
      0x01, 0x10, 0x00, 0x02, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x62,  // Model at 98
      0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,  // Orientation 1
      0x01, 0x1A, 0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x68,  // XResolution at 104
      0x87, 0x69, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x70,  // Exif IFD at 112
      0x88, 0x25, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x9A,  // GPS IFD at 154
      0x00, 0x00, 0x00, 0xAC,                                                  // IFD1 at 172
      0x41, 0x42, 0x43, 0x44, 0x00, 0x00,                                      // "ABCD", padded to even
      0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x01,                          // 72/1
      0x00, 0x03,                                                              // Exif IFD: 3 entries
      0xA0, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,  // ColorSpace 1
      0xA0, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0x80,  // PixelXDimension 640
      0xA0, 0x03, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0xE0,  // PixelYDimension 480
      0x00, 0x00, 0x00, 0x00,
      0x00, 0x01,                                                              // GPS IFD: 1 entry
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x02, 0x03, 0x00, 0x00,  // GPSVersionID 2.3.0.0
      0x00, 0x00, 0x00, 0x00,
      0x00, 0x01,                                                              // IFD1: 1 entry
      0x01, 0x03, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00, 0x00,  // Compression 6
      0x00, 0x00, 0x00, 0x00};
  const auto block = build_exif_block(source, 640u, 480u);
  ASSERT_TRUE(block) << block.error().text();
  EXPECT_EQ(*block, expected);
}

TEST(ExifBlockFields, DimensionsAreReplacedOnlyWhenBothAreGiven) {
  // Both pairs of dimension tags say 4000x3000 (0x0FA0 and 0x0BB8), so a value that was replaced
  // differs from one that was kept.
  const ExifBlock source = {
      field(256, ExifContext::Tiff, ExifType::Long, 1, {0, 0, 0x0F, 0xA0}),
      field(257, ExifContext::Tiff, ExifType::Long, 1, {0, 0, 0x0B, 0xB8}),
      field(40962, ExifContext::Exif, ExifType::Long, 1, {0, 0, 0x0F, 0xA0}),
      field(40963, ExifContext::Exif, ExifType::Long, 1, {0, 0, 0x0B, 0xB8}),
      exif_short_field(274, ExifContext::Tiff, 6),
      field(274, ExifContext::Tiff, ExifType::Short, 1, {0, 3}, 1),  // the thumbnail's orientation
  };
  struct Case {
    std::optional<uint32_t> width;
    std::optional<uint32_t> height;
    const char* image_width;
    const char* pixel_y;
  };
  // A single dimension counts as none. Otherwise the block could state a new width beside an old
  // height, for example 640x3000.
  for (const Case& c : {Case{640u, 480u, "640", "480"}, Case{640u, std::nullopt, "4000", "3000"},
                        Case{std::nullopt, 480u, "4000", "3000"}, Case{std::nullopt, std::nullopt, "4000", "3000"}}) {
    const auto block = build_exif_block(source, c.width, c.height);
    ASSERT_TRUE(block) << block.error().text();
    const auto values = testing::exif_values(*block);
    EXPECT_EQ(values.at("Exif.Image.ImageWidth"), c.image_width);
    EXPECT_EQ(values.at("Exif.Photo.PixelYDimension"), c.pixel_y);
    EXPECT_EQ(values.at("Exif.Image.Orientation"), "1");
    EXPECT_EQ(values.at("Exif.Photo.ColorSpace"), "1");
    // The thumbnail's own orientation of 3 is dropped, not set to 1 like that of the main image.
    EXPECT_FALSE(values.contains("Exif.Thumbnail.Orientation"));
  }
}

TEST(ExifTiffWriter, RefusesWhatItCannotWrite) {
  // A field that can be written goes first, so where it is present the refusal comes from the
  // field beside it and not from an empty main directory.
  const ExifField make = ascii(271, "A");
  struct Case {
    const char* name;
    ExifBlock fields;
    const char* error;
  };
  // Messages give the tag in hexadecimal: 330 is 0x014A, 700 is 0x02BC and 282 is 0x011A. In the
  // length case a rational takes 8 bytes, so a count of 2 needs 16 but only 8 are given. Directory
  // numbers start at 0, so 2 is the third, and only the main image and the thumbnail can be
  // written.
  const std::vector<Case> cases = {
      {"IFD type", {make, field(330, ExifContext::Tiff, static_cast<ExifType>(13), 1, {0, 0, 0, 8})},
       "EXIF 写入失败: 无法写入类型为 13 的字段 0x014A"},
      {"type 0", {make, field(700, ExifContext::Tiff, static_cast<ExifType>(0), 1, {1})},
       "EXIF 写入失败: 无法写入类型为 0 的字段 0x02BC"},
      {"length against count", {make, field(282, ExifContext::Tiff, ExifType::Rational, 2, Bytes(8))},
       "EXIF 写入失败: 字段 0x011A 的值长度与个数不符"},
      {"third directory", {make, field(259, ExifContext::Tiff, ExifType::Short, 1, {0, 6}, 2)},
       "EXIF 写入失败: 目录过多 (目录 2)"},
      {"thumbnail sub-directory", {make, exif_short_field(40961, ExifContext::Exif, 1), [] {
                                     // The field is built for the main image and then moved to
                                     // directory 1. The thumbnail directory has no Exif
                                     // sub-directory to hold it.
                                     ExifField f = exif_short_field(40961, ExifContext::Exif, 1);
                                     f.directory = 1;
                                     return f;
                                   }()},
       "EXIF 写入失败: 缩略图目录不能带子目录字段"},
      {"only a thumbnail", {field(259, ExifContext::Tiff, ExifType::Short, 1, {0, 6}, 1)},
       "EXIF 写入失败: 主图目录为空"},
      {"nothing", {}, "EXIF 写入失败: 主图目录为空"},
  };
  for (const Case& c : cases) {
    // The writer is called directly because build_exif_block puts in fields of its own, such as
    // ColorSpace, so the empty cases would not reach the writer unchanged.
    const auto block = write_exif_tiff(c.fields);
    ASSERT_FALSE(block) << c.name;
    EXPECT_EQ(block.error(), c.error) << c.name;
  }
}

TEST(ExifTiffWriter, LeavesOutImageDataAndPointersAndKeepsTheOrderOfEqualTags) {
  // The first seven fields hold offsets, lengths or directory pointers that describe the source
  // file's layout and would point at wrong bytes in the new block. The only thumbnail field and
  // the only Exif field are among them, so those directories vanish as well.
  const ExifBlock fields = {
      field(273, ExifContext::Tiff, ExifType::Long, 1, {0, 0, 0, 8}),
      field(279, ExifContext::Tiff, ExifType::Long, 1, {0, 0, 0, 8}),
      field(324, ExifContext::Tiff, ExifType::Long, 1, {0, 0, 0, 8}),
      field(325, ExifContext::Tiff, ExifType::Long, 1, {0, 0, 0, 8}),
      field(514, ExifContext::Tiff, ExifType::Long, 1, {0, 0, 0, 8}, 1),
      field(34853, ExifContext::Tiff, ExifType::Long, 1, {0, 0, 0, 8}),
      field(40965, ExifContext::Exif, ExifType::Long, 1, {0, 0, 0, 8}),
      ascii(305, "second"),
      ascii(271, "make"),
      ascii(305, "third"),
  };
  const auto block = write_exif_tiff(fields);
  ASSERT_TRUE(block) << block.error();
  // Three entries only: Make, then the two Software fields in the order given. No Exif or GPS directory.
  ASSERT_GE(block->size(), 10u);
  // The directory starts at offset 8 with its entry count as a big-endian 16-bit number, so these
  // two bytes read 3.
  EXPECT_EQ((*block)[8], 0);
  EXPECT_EQ((*block)[9], 3);
  const std::string text(block->begin(), block->end());
  // Both texts are longer than four bytes, so they lie after the directory in the order of their
  // entries. Sorting by tag must therefore be stable for equal tags.
  EXPECT_LT(text.find("second"), text.find("third"));
  const auto values = testing::exif_values(*block);
  // The parsed values are held by name, so the two Software fields share one key and three entries
  // give two values.
  EXPECT_EQ(values.size(), 2u);  // Make and Software
  EXPECT_EQ(values.at("Exif.Image.Make"), "make");
}

// The new segment for the block {AA BB}.
const Bytes kSegment = {0xFF, 0xE1, 0x00, 0x0A, 'E', 'x', 'i', 'f', 0x00, 0x00, 0xAA, 0xBB};

// Joins segments in the order given, so the cases below can be read as a list of parts.
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(SpliceExifSegment, PlacesOrReplacesTheLeadingApp1) {
  const Bytes soi = {0xFF, 0xD8};
  // A segment's length field counts its own two bytes but not the marker: 4 here means two bytes
  // of payload.
  const Bytes app0 = {0xFF, 0xE0, 0x00, 0x04, 0x11, 0x22};
  const Bytes tables = {0xFF, 0xDB, 0x00, 0x03, 0x33};
  const Bytes old_exif = {0xFF, 0xE1, 0x00, 0x04, 0x01, 0x02};
  // XMP uses the same APP1 marker as EXIF. The payload here is too short to identify, and so is
  // that of old_exif, so the replacement goes by the marker alone.
  const Bytes xmp = {0xFF, 0xE1, 0x00, 0x05, 'h', 't', 't'};
  struct Case {
    const char* name;
    Bytes jpeg;
    Bytes expected;
  };
  // The walk finds the start marker and steps over APP0. If APP1 comes next, it is replaced where
  // it stands; otherwise the new segment goes right behind the start marker. An APP0 that is cut
  // short, a fill byte or an APP1 marker without a length ends the walk and leads to insertion,
  // not to an error.
  const std::vector<Case> cases = {
      {"encoder output: between the start marker and JFIF", concat({soi, app0, tables}),
       concat({soi, kSegment, app0, tables})},
      {"EXIF right after the start marker is replaced", concat({soi, old_exif, tables}),
       concat({soi, kSegment, tables})},
      {"XMP after JFIF is replaced", concat({soi, app0, xmp, tables}), concat({soi, app0, kSegment, tables})},
      {"APP1 after the tables stays", concat({soi, tables, old_exif}), concat({soi, kSegment, tables, old_exif})},
      {"APP0 running past the end", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x40, 0x11},
       concat({soi, kSegment, {0xFF, 0xE0, 0x00, 0x40, 0x11}})},
      {"fill bytes end the walk", concat({soi, {0xFF}, old_exif}), concat({soi, kSegment, {0xFF}, old_exif})},
      {"bytes before the start marker", concat({{0x00}, soi, old_exif, tables}),
       concat({{0x00}, soi, kSegment, tables})},
      {"APP1 marker without a length", {0xFF, 0xD8, 0xFF, 0xE1}, concat({soi, kSegment, {0xFF, 0xE1}})},
      {"two bytes", soi, concat({soi, kSegment})},
  };
  for (const Case& c : cases) {
    // The block is passed without the "Exif" header; the splice adds those six bytes. The length
    // is then 2 + 6 + 2 = 10, the 0x0A in kSegment.
    const auto out = splice_exif_segment(c.jpeg, Bytes{0xAA, 0xBB});
    ASSERT_TRUE(out) << c.name << ": " << out.error().text();
    EXPECT_EQ(*out, c.expected) << c.name;
  }
}

TEST(SpliceExifSegment, AppliedToItsOwnOutputReplacesItsSegment) {
  const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x11, 0x22, 0xFF, 0xDB, 0x00, 0x03, 0x33};
  const auto once = splice_exif_segment(jpeg, Bytes{0xAA, 0xBB});
  ASSERT_TRUE(once);
  // The first call put its segment directly behind the start marker, so the second finds it there
  // and swaps it. The longer block also needs a new length: 2 + 6 + 4 = 12, or 0x0C.
  const auto twice = splice_exif_segment(*once, Bytes{0xCC, 0xDD, 0xEE, 0xFF});
  ASSERT_TRUE(twice);
  const Bytes expected = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x0C, 'E',  'x',  'i',  'f',  0x00, 0x00, 0xCC,
                          0xDD, 0xEE, 0xFF, 0xFF, 0xE0, 0x00, 0x04, 0x11, 0x22, 0xFF, 0xDB, 0x00, 0x03, 0x33};
  EXPECT_EQ(*twice, expected);
}

TEST(SpliceExifSegment, RefusesDataItCouldOnlyBreak) {
  struct Case {
    const char* name;
    Bytes jpeg;
    size_t block_size;
    const char* error;
  };
  // A length of 16 with only three bytes left has no known end, and a length of 1 does not even
  // cover the length field, so replacing either would cut at a wrong place. The length field tops
  // out at 65535, which minus 2 for itself and 6 for the header leaves 65527 for the block; 65528
  // is one too many.
  const std::vector<Case> cases = {
      {"empty", {}, 2, "JPEG 数据过短，无法写入 EXIF"},
      {"one byte", {0xFF}, 2, "JPEG 数据过短，无法写入 EXIF"},
      {"APP1 running past the end", {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x10, 0x01}, 2, "JPEG 中 APP1 段长度无效: 16"},
      {"APP1 length below 2", {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01, 0x01}, 2, "JPEG 中 APP1 段长度无效: 1"},
      {"block over the APP1 limit", {0xFF, 0xD8}, 65528, "EXIF 数据过大，APP1 段放不下: 65528 字节"},
  };
  for (const Case& c : cases) {
    const auto out = splice_exif_segment(c.jpeg, Bytes(c.block_size, 0x55));
    ASSERT_FALSE(out) << c.name;
    EXPECT_EQ(out.error().text(), c.error) << c.name;
  }
  // The largest block that fits fills the 16-bit length field.
  const auto largest = splice_exif_segment(Bytes{0xFF, 0xD8}, Bytes(kMaxExifBlockBytes, 0x55));
  ASSERT_TRUE(largest);
  // The length field follows two bytes of start marker and two of the APP1 marker, so it sits at
  // offsets 4 and 5.
  EXPECT_EQ((*largest)[4], 0xFF);
  EXPECT_EQ((*largest)[5], 0xFF);
  // The start marker and the APP1 marker are not counted by the length field, so they come on top
  // of its 65535.
  EXPECT_EQ(largest->size(), 2 + 2 + 65535u);
}

TEST(EmbedExifInJpeg, AlwaysStatesTheGivenDimensions) {
  const ExifBlock source = {ascii(271, "Cam"), exif_short_field(274, ExifContext::Tiff, 6)};
  // A start marker and an end marker are enough, since embedding handles segments and decodes no
  // pixels.
  const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xD9};
  // The dimensions are plain numbers here, not optionals, so all four dimension tags are written
  // even though the source has none.
  const auto out = embed_exif_in_jpeg(jpeg, source, 1000, 750);
  ASSERT_TRUE(out) << out.error().text();
  const auto block = testing::exif_block_of(*out);
  ASSERT_TRUE(block);
  const auto values = testing::exif_values(*block);
  EXPECT_EQ(values.at("Exif.Image.Make"), "Cam");
  EXPECT_EQ(values.at("Exif.Image.Orientation"), "1");
  EXPECT_EQ(values.at("Exif.Image.ImageWidth"), "1000");
  EXPECT_EQ(values.at("Exif.Image.ImageLength"), "750");
  EXPECT_EQ(values.at("Exif.Photo.PixelXDimension"), "1000");
  EXPECT_EQ(values.at("Exif.Photo.PixelYDimension"), "750");
  EXPECT_EQ(values.at("Exif.Photo.ColorSpace"), "1");

  // A field that the writer refuses fails the whole embedding, and the writer's message comes
  // through unchanged.
  const ExifBlock unwritable = {field(330, ExifContext::Tiff, static_cast<ExifType>(13), 1, {0, 0, 0, 8})};
  const auto refused = embed_exif_in_jpeg(jpeg, unwritable, 1, 1);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "EXIF 写入失败: 无法写入类型为 13 的字段 0x014A");
}

TEST(EmbedExifInJpeg, LeavesOutABlockTooLargeForApp1) {
  // 70000 bytes in one value exceed the 65527 that fit in APP1. The splice alone would report an
  // error; embedding succeeds and returns the JPEG as it came, so an oversized field costs the
  // metadata but not the picture.
  const ExifBlock source = {field(37500, ExifContext::Exif, ExifType::Undefined, 70000, Bytes(70000, 7))};
  const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xD9};
  const auto out = embed_exif_in_jpeg(jpeg, source, 10, 10);
  ASSERT_TRUE(out) << out.error().text();
  EXPECT_EQ(*out, jpeg);
}

}  // namespace
}  // namespace engine
