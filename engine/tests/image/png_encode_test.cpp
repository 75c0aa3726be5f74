// The PNG encoder: each layout is written as the matching PNG type, 16-bit samples in the right byte order,
// read back by another decoder.
#include "image/png_encode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/image_fixtures.h"
#include "support/other_decoder.h"

namespace engine {
namespace {

// Every case is one row of two pixels, so RGB8 takes six samples and LA8 four. The element type of
// the vector has to fit the layout too: uint8_t, uint16_t or float.
DecodedImage image_of(PixelLayout layout, PixelSamples samples) {
  return DecodedImage{2, 1, layout, std::move(samples)};
}

TEST(PngEncode, EachLayoutBecomesTheMatchingPngType) {
  using U8 = std::vector<uint8_t>;
  using U16 = std::vector<uint16_t>;
  // first_pixel holds the left pixel as the reader reports it, in ints so that a 16-bit value such
  // as 0x1234 fits. The RGB16 case expects the high byte of each sample (0xFF00 gives 0xFF), the
  // float case a rounded scaling: 0.5 × 255 = 127.5 gives 128.
  const struct {
    const char* name;
    DecodedImage image;
    std::string mode;
    std::vector<int> first_pixel;
  } cases[] = {
      {"grey", image_of(PixelLayout::L8, U8{7, 9}), "L", {7}},
      {"grey with alpha", image_of(PixelLayout::LA8, U8{7, 128, 9, 255}), "LA", {7, 128}},
      {"RGB", image_of(PixelLayout::RGB8, U8{1, 2, 3, 4, 5, 6}), "RGB", {1, 2, 3}},
      {"RGBA", image_of(PixelLayout::RGBA8, U8{1, 2, 3, 40, 4, 5, 6, 255}), "RGBA", {1, 2, 3, 40}},
      // 0x1234 read with its bytes swapped would be 0x3412.
      {"16-bit grey", image_of(PixelLayout::L16, U16{0x1234, 0xFFFF}), "I", {0x1234}},
      {"16-bit RGB is reduced to 8 bits by the reader",
       image_of(PixelLayout::RGB16, U16{0xFF00, 0x0100, 0x8000, 0, 0, 0}),
       "RGB",
       {0xFF, 0x01, 0x80}},
      {"float RGB is written as 8-bit RGB",
       image_of(PixelLayout::RGB32F, std::vector<float>{1.0f, 0.0f, 0.5f, 0, 0, 0}),
       "RGB",
       {255, 0, 128}},
  };
  testing::TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto png = encode_png(c.image);
    // The next line dereferences the result, so a failed encoding has to end the test here.
    ASSERT_TRUE(png.has_value()) << png.error().text();
    const auto view = testing::decode_with_other_decoder(folder.write(std::string(c.name) + ".png", *png));
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->format, "PNG");
    EXPECT_EQ(view->width, 2u);
    EXPECT_EQ(view->height, 1u);
    EXPECT_EQ(view->mode, c.mode);
    EXPECT_EQ(view->first_pixel, c.first_pixel);
  }
}

TEST(PngEncode, SamplesThatDoNotMatchTheSizeAreRefused) {
  // Two RGB8 pixels need six samples and only three are given; the encoder has to answer with an
  // error instead of reading past the end.
  const auto png = encode_png(image_of(PixelLayout::RGB8, std::vector<uint8_t>{1, 2, 3}));
  ASSERT_FALSE(png.has_value());
  EXPECT_TRUE(png.error().text().starts_with("PNG 编码失败: ")) << png.error().text();
}

}  // namespace
}  // namespace engine
