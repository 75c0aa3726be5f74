/*
 * Builds small image files with known samples, decodes them and compares layout and pixels, mostly
 * sample for sample. A file's bytes go into a MemorySource, guess_format picks the format,
 * make_decoder prepares a decoder under the CodecLimits and decode() delivers the image; either of
 * the last two can refuse the file. decode_bytes treats a refusal as a test failure, while
 * decode_error turns it into text for the tests of limits and damaged files. EXR goes through a
 * file on disk instead, and colour JPEG pixels are held against a reference decode because the
 * format is lossy.
 */
#include "image/codec/image_codec.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include "support/image_fixtures.h"

namespace engine::codec {
namespace {

using testing::Bytes;
using testing::PngChunk;
using testing::TempFolder;

struct Decoded {
  std::unique_ptr<ImageDecoder> decoder;
  DecodedImage image;
};

// Makes a decoder from the guessed format and decodes; fails the test on any error.
Decoded decode_bytes(const Bytes& bytes, CodecLimits limits = {}) {
  MemorySource source(bytes);
  auto format = guess_format(source).value();
  auto decoder = make_decoder(format, source, limits);
  if (!decoder) ADD_FAILURE() << decoder.error();
  auto image = (*decoder)->decode();
  if (!image) ADD_FAILURE() << image.error();
  EXPECT_EQ((*decoder)->layout(), image->layout);
  EXPECT_TRUE(image->is_consistent());
  return Decoded{std::move(*decoder), std::move(*image)};
}

// Returns "decoded" on success, so one string comparison tells success from failure. The error may
// come from make_decoder or from decode(), and callers do not see which.
std::string decode_error(const Bytes& bytes, CodecLimits limits = {}) {
  MemorySource source(bytes);
  auto format = guess_format(source).value();
  auto decoder = make_decoder(format, source, limits);
  if (!decoder) return decoder.error();
  auto image = (*decoder)->decode();
  return image ? std::string("decoded") : image.error();
}

TEST(GuessFormat, SignaturesOfEveryFormat) {
  struct Case {
    Bytes head;
    std::optional<ImageFormat> format;
  };
  // The JPEG signature needs its third byte, so FF D8 00 matches nothing. AVIF is recognised by
  // text that starts at byte 4, WebP by text at bytes 0 and 8. An unknown or empty file is a
  // successful answer of no format, not an error.
  const Case cases[] = {
      {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, ImageFormat::Png},
      {{0xFF, 0xD8, 0xFF, 0xE0}, ImageFormat::Jpeg},
      {{0xFF, 0xD8, 0x00}, std::nullopt},
      {{'G', 'I', 'F', '8', '9', 'a'}, ImageFormat::Gif},
      {{'R', 'I', 'F', 'F', 1, 0, 0, 0, 'W', 'E', 'B', 'P'}, ImageFormat::Webp},
      {{'I', 'I', 42, 0}, ImageFormat::Tiff},
      {{'B', 'M'}, ImageFormat::Bmp},
      {{0, 0, 0, 0x1C, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f'}, ImageFormat::Avif},
      {{0x76, 0x2F, 0x31, 0x01}, ImageFormat::OpenExr},
      {{'h', 'i'}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    MemorySource source(c.head);
    EXPECT_EQ(guess_format(source).value(), c.format);
  }
  EXPECT_EQ(format_for_extension("JPG"), ImageFormat::Jpeg);
  EXPECT_EQ(format_for_extension("tif"), ImageFormat::Tiff);
  EXPECT_EQ(format_for_extension("txt"), std::nullopt);
}

TEST(CodecPng, KeepsStoredChannelsAndDepth) {
  struct Case {
    const char* name;
    uint8_t depth;
    uint8_t colour_type;
    Bytes rows;
    std::vector<PngChunk> chunks;
    PixelLayout layout;
    PixelSamples samples;
  };
  // Each image is 3 × 1. In "grey 1" the top bits 1, 0, 1 widen to 255, 0, 255 and the other five
  // are padding. The tRNS chunk has one entry, for index 0; index 1 has none and so is opaque, and
  // the presence of the chunk turns the layout from RGB8 into RGBA8.
  const Case cases[] = {
      {"grey 8", 8, 0, testing::png_rows(Bytes{0, 128, 255}, 3), {}, PixelLayout::L8, std::vector<uint8_t>{0, 128, 255}},
      {"grey 1", 1, 0, testing::png_rows(Bytes{0b10100000}, 1), {}, PixelLayout::L8, std::vector<uint8_t>{255, 0, 255}},
      {"grey 16", 16, 0, testing::png_rows16(std::vector<uint16_t>{1, 0x8000, 0xFFFF}, 3), {}, PixelLayout::L16,
       std::vector<uint16_t>{1, 0x8000, 0xFFFF}},
      {"grey alpha", 8, 4, testing::png_rows(Bytes{1, 2, 3, 4, 5, 6}, 6), {}, PixelLayout::LA8,
       std::vector<uint8_t>{1, 2, 3, 4, 5, 6}},
      {"rgb 16", 16, 2, testing::png_rows16(std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}, 9), {},
       PixelLayout::RGB16, std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"rgba 8", 8, 6, testing::png_rows(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 12), {}, PixelLayout::RGBA8,
       std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"palette", 8, 3, testing::png_rows(Bytes{1, 0, 1}, 3), {{"PLTE", Bytes{10, 20, 30, 40, 50, 60}}},
       PixelLayout::RGB8, std::vector<uint8_t>{40, 50, 60, 10, 20, 30, 40, 50, 60}},
      {"palette with transparency", 8, 3, testing::png_rows(Bytes{1, 0, 1}, 3),
       {{"PLTE", Bytes{10, 20, 30, 40, 50, 60}}, {"tRNS", Bytes{0}}}, PixelLayout::RGBA8,
       std::vector<uint8_t>{40, 50, 60, 255, 10, 20, 30, 0, 40, 50, 60, 255}},
  };
  for (const Case& c : cases) {
    const Decoded decoded = decode_bytes(testing::png_file(3, 1, c.depth, c.colour_type, c.rows, c.chunks));
    EXPECT_EQ(decoded.image.layout, c.layout) << c.name;
    EXPECT_EQ(decoded.image.pixels, c.samples) << c.name;
  }
}

TEST(CodecJpeg, GreyAndColourAndHeaderOnlyCreation) {
  const Bytes colour = testing::encode_jpeg(testing::numbered_rgb8(7, 5), TJSAMP_444);
  const Decoded decoded = decode_bytes(colour);
  EXPECT_EQ(decoded.image.layout, PixelLayout::RGB8);
  EXPECT_EQ(decoded.image.u8(), testing::reference_jpeg_decode(colour).pixels);
  const Bytes grey = testing::encode_jpeg(testing::numbered_rgb8(7, 5), TJSAMP_GRAY);
  EXPECT_EQ(decode_bytes(grey).image.layout, PixelLayout::L8);
  // The 4:4:1 sampling that TurboJPEG cannot name still gives its size from the frame header.
  const Bytes odd = testing::with_luma_sampling(colour, 1, 4);
  MemorySource source(odd);
  auto decoder = make_decoder(ImageFormat::Jpeg, source, {}).value();
  EXPECT_EQ(decoder->width(), 7u);
  EXPECT_EQ(decoder->height(), 5u);
}

TEST(CodecTiff, NativeLayoutsAndPaletteThroughRgba) {
  // Samples come back unscaled and unclamped: the floats −1 and 2 lie outside 0 to 1 and must
  // survive.
  const DecodedImage cases[] = {
      {2, 1, PixelLayout::RGB8, std::vector<uint8_t>{1, 2, 3, 4, 5, 6}},
      {2, 1, PixelLayout::RGBA8, std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}},
      {2, 1, PixelLayout::LA16, std::vector<uint16_t>{100, 200, 300, 400}},
      {2, 1, PixelLayout::RGB16, std::vector<uint16_t>{1, 2, 3, 65535, 65534, 65533}},
      {2, 1, PixelLayout::RGB32F, std::vector<float>{0.5f, -1.0f, 2.0f, 0.25f, 0.0f, 1.0f}},
  };
  for (const DecodedImage& image : cases) {
    const Decoded decoded = decode_bytes(testing::tiff_file(image));
    EXPECT_EQ(decoded.image.layout, image.layout) << layout_name(image.layout);
    EXPECT_EQ(decoded.image.pixels, image.pixels) << layout_name(image.layout);
  }
  // A TIFF colour map holds all 256 reds, then the greens, then the blues, 16 bits each. The
  // result keeps 8 bits: 0xFFFF becomes 255 and 0x8080 becomes 128.
  std::vector<uint16_t> map(768, 0);
  map[1] = 0xFFFF;        // red of entry 1
  map[256 + 2] = 0x8080;  // green of entry 2
  const Decoded palette = decode_bytes(testing::tiff_palette_file(3, 1, Bytes{0, 1, 2}, map));
  EXPECT_EQ(palette.image.layout, PixelLayout::RGB8);
  EXPECT_EQ(palette.image.u8(), (std::vector<uint8_t>{0, 0, 0, 255, 0, 0, 0, 128, 0}));
}

TEST(CodecWebp, LosslessRgbAndRgba) {
  const Rgb8Image rgb = testing::numbered_rgb8(4, 3);
  const Decoded decoded = decode_bytes(testing::webp_lossless(rgb));
  EXPECT_EQ(decoded.image.layout, PixelLayout::RGB8);
  EXPECT_EQ(decoded.image.u8(), rgb.pixels);
  // Alpha 4 and 80 are both partial, so exact equality also shows that the colours are not
  // multiplied by alpha.
  const Bytes rgba{1, 2, 3, 4, 50, 60, 70, 80};
  const Decoded alpha = decode_bytes(testing::webp_lossless_rgba(2, 1, rgba));
  EXPECT_EQ(alpha.image.layout, PixelLayout::RGBA8);
  EXPECT_EQ(alpha.image.u8(), rgba);
}

TEST(CodecGif, FirstFrameOnTheScreenWithTransparency) {
  const Bytes palette{0, 0, 0, 255, 0, 0, 0, 255, 0};
  // Screen 3 × 2, a 2 × 2 frame at (1, 0), index 0 transparent.
  const Bytes frame{1, 0, 2, 1};
  // The frame covers columns 1 and 2, so column 0 stays transparent. Indices {1, 0, 2, 1} give red
  // and a transparent pixel above green and red. An interlaced frame of two rows still stores them
  // in plain order, so this loop cannot show a wrong row order.
  for (const bool interlaced : {false, true}) {
    const Decoded decoded = decode_bytes(testing::gif_file(3, 2, 1, 0, 2, 2, frame, palette, uint8_t{0}, interlaced));
    EXPECT_EQ(decoded.image.layout, PixelLayout::RGBA8);
    EXPECT_EQ(decoded.image.u8(), (std::vector<uint8_t>{0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0,  //
                                                        0, 0, 0, 0, 0, 255, 0, 255, 255, 0, 0, 255}))
        << "interlaced " << interlaced;
  }
  // Interlacing with more rows than one pass: the rows land where they belong.
  Bytes tall(9);
  for (uint8_t i = 0; i < 9; ++i) tall[i] = i % 3;
  // Nine interlaced rows are stored in the order 0, 8, 4, 2, 6, 1, 3, 5, 7, so the second stored
  // row belongs at the bottom. Blue is 0 throughout the palette, which is why red and green are
  // enough below.
  const Decoded rows = decode_bytes(testing::gif_file(1, 9, 0, 0, 1, 9, tall, palette, std::nullopt, true));
  for (size_t y = 0; y < 9; ++y) {
    EXPECT_EQ(rows.image.u8()[y * 4], palette[tall[y] * 3]) << y;
    EXPECT_EQ(rows.image.u8()[y * 4 + 1], palette[tall[y] * 3 + 1]) << y;
  }
}

TEST(CodecBmp, DepthsAndRowOrders) {
  const Rgb8Image rgb = testing::numbered_rgb8(3, 2);
  // BMP rows run from the bottom up unless the header says otherwise; the decoded image starts
  // with the top row in both cases.
  for (const bool top_down : {false, true}) {
    const Decoded decoded = decode_bytes(testing::bmp24(rgb, top_down));
    EXPECT_EQ(decoded.image.layout, PixelLayout::RGB8);
    EXPECT_EQ(decoded.image.u8(), rgb.pixels) << "top-down " << top_down;
  }
  const Bytes rgba{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const Decoded alpha = decode_bytes(testing::bmp32_rgba(2, 2, rgba));
  EXPECT_EQ(alpha.image.layout, PixelLayout::RGBA8);
  EXPECT_EQ(alpha.image.u8(), rgba);
  const Bytes palette{9, 8, 7, 200, 100, 50};
  // Three pixels take 3 bits, 12 bits or 3 bytes, so at 1 and 4 bits a row ends inside a byte and
  // the next one starts afresh.
  for (const uint16_t bits : {1, 4, 8}) {
    const Decoded indexed = decode_bytes(testing::bmp_palette(3, 2, bits, Bytes{0, 1, 1, 1, 0, 0}, palette));
    EXPECT_EQ(indexed.image.u8(), (std::vector<uint8_t>{9, 8, 7, 200, 100, 50, 200, 100, 50,  //
                                                       200, 100, 50, 9, 8, 7, 9, 8, 7}))
        << bits << " bits";
  }
}

TEST(CodecAvif, LosslessRoundTripAndOrientation) {
  const Rgb8Image rgb = testing::numbered_rgb8(8, 6);
  const auto avif = testing::avif_lossless(rgb, testing::ExifFields{8, {}});
  if (!avif) GTEST_SKIP() << "this libavif has no encoder";
  const Decoded decoded = decode_bytes(*avif);
  EXPECT_EQ(decoded.image.layout, PixelLayout::RGB8);
  EXPECT_EQ(decoded.image.u8(), rgb.pixels);
  // The pixels above came back as they were encoded: the orientation is reported, not applied.
  EXPECT_EQ(decoded.decoder->orientation().value(), 8u);
}

TEST(CodecExr, HalfFloatsWidened) {
  TempFolder dir;
  const std::string path = (dir.path() / "x.exr").string();
  // All of these are exact in half precision, 65504 being its largest finite value, so widening to
  // float must give equality.
  const std::vector<float> rgb{0.5f, 1.0f, 2.0f, -0.25f, 0.0f, 65504.0f};
  testing::write_exr(path, 2, 1, rgb);
  auto source = FileSource::open(path).value();
  auto decoder = make_decoder(guess_format(source).value(), source, {}).value();
  const DecodedImage image = decoder->decode().value();
  EXPECT_EQ(image.layout, PixelLayout::RGB32F);
  EXPECT_EQ(image.f32(), rgb);
  // One alpha value for each pixel; after decoding they are interleaved as samples 4 and 8.
  const std::vector<float> alpha{0.5f, 1.0f};
  testing::write_exr(path, 2, 1, rgb, alpha);
  auto source_a = FileSource::open(path).value();
  const DecodedImage with_alpha = make_decoder(ImageFormat::OpenExr, source_a, {}).value()->decode().value();
  EXPECT_EQ(with_alpha.layout, PixelLayout::RGBA32F);
  EXPECT_EQ(with_alpha.f32(), (std::vector<float>{0.5f, 1.0f, 2.0f, 0.5f, -0.25f, 0.0f, 65504.0f, 1.0f}));
}

TEST(CodecLimits, EveryFormatRefusesBuffersOverTheLimit) {
  const CodecLimits tight{64};
  const Rgb8Image rgb = testing::numbered_rgb8(6, 6);  // 108 bytes as RGB8
  const std::vector<Bytes> files = {
      testing::png_file(6, 6, 8, 2, testing::png_rows(rgb.pixels, 18)),
      testing::encode_jpeg(rgb, TJSAMP_444),
      testing::tiff_file(DecodedImage{6, 6, PixelLayout::RGB8, rgb.pixels}),
      testing::webp_lossless(rgb),
      testing::bmp24(rgb),
      testing::gif_file(6, 6, 0, 0, 6, 6, Bytes(36, 1), Bytes{0, 0, 0, 9, 9, 9}, std::nullopt, false),
  };
  for (const Bytes& file : files) {
    EXPECT_NE(decode_error(file, tight).find("limit"), std::string::npos) << decode_error(file, tight);
    // The same file decodes under the default limits, so the refusal above is due to the limit
    // alone.
    EXPECT_EQ(decode_error(file), "decoded");
  }
  // A BMP header claiming 60000 × 60000 fails before any pixel buffer exists.
  Bytes huge = testing::bmp24(testing::numbered_rgb8(1, 1));
  // 60000 is 0xEA60, in little-endian order 60 EA, written to the width at offset 18 and the
  // height at 22; the upper bytes are 0 from the 1 × 1 file. At three bytes a pixel that is 10.8
  // GB, which the default limits refuse.
  huge[18] = 0x60;
  huge[19] = 0xEA;
  huge[22] = 0x60;
  huge[23] = 0xEA;
  EXPECT_NE(decode_error(huge).find("memory limit exceeded"), std::string::npos);
}

TEST(CodecErrors, TruncatedAndMalformedFilesFailCleanly) {
  const Rgb8Image rgb = testing::numbered_rgb8(6, 4);
  const std::vector<Bytes> files = {
      testing::png_file(6, 4, 8, 2, testing::png_rows(rgb.pixels, 18)),
      testing::tiff_file(DecodedImage{6, 4, PixelLayout::RGB8, rgb.pixels}),
      testing::webp_lossless(rgb),
      testing::bmp24(rgb),
      testing::gif_file(6, 4, 0, 0, 6, 4, Bytes(24, 1), Bytes{0, 0, 0, 9, 9, 9}, std::nullopt, false),
  };
  for (const Bytes& file : files) {
    // Three bytes still hold the whole BMP signature but not that of PNG or WebP, so the error may
    // come from the decoder or from having no format. 14 bytes are BMP's file header with no image
    // header after it.
    for (const size_t keep : {size_t{3}, size_t{14}, file.size() / 2}) {
      EXPECT_NE(decode_error(Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(keep))), "decoded")
          << keep << " of " << file.size() << " bytes";
    }
  }
  MemorySource nothing(std::span<const uint8_t>{});
  EXPECT_EQ(make_decoder(std::nullopt, nothing, {}).error(), "文件不是可识别的图片格式");
  // With the format given there is no guess to fail, so make_decoder itself has to refuse an empty
  // source.
  EXPECT_FALSE(make_decoder(ImageFormat::OpenExr, nothing, {}));
  EXPECT_FALSE(make_decoder(ImageFormat::Avif, nothing, {}));
}

}  // namespace
}  // namespace engine::codec
