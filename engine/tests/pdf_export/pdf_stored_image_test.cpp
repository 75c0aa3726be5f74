// How the writer stores images: grey detection, the reduction to the raw size limit, nearest-pixel
// sampling and the choice of filter.
#include "pdf_export/pdf_stored_image.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "image/jpeg/jpeg_turbo_core.h"
#include "pdf_export/pdf_byte_size.h"
#include "support/image_fixtures.h"
#include "support/jpeg_test_images.h"

namespace engine {
namespace {

using testing::Rgb;

TEST(PdfStoredImage, NearGreyWhenEveryChannelPairDiffersByAtMostThree) {
  struct Case {
    Rgb odd_pixel;
    bool grey;
  };
  for (const Case& c : {
           Case{{100, 100, 100}, true},
           Case{{100, 103, 100}, true},
           Case{{103, 100, 100}, true},
           Case{{100, 100, 103}, true},
           Case{{100, 102, 99}, true},  // r−g 2, g−b 3, r−b 1
           Case{{100, 104, 100}, false},
           Case{{104, 100, 100}, false},
           Case{{100, 100, 104}, false},
           Case{{98, 100, 102}, false},  // each neighbour within 2, but r−b is 4
           Case{{0, 255, 0}, false},
       }) {
    std::vector<uint8_t> pixels{50, 50, 50, 200, 201, 199};
    pixels.insert(pixels.end(), {c.odd_pixel.r, c.odd_pixel.g, c.odd_pixel.b});
    pixels.insert(pixels.end(), {7, 7, 7});
    EXPECT_EQ(is_near_grey(pixels), c.grey) << int(c.odd_pixel.r) << "," << int(c.odd_pixel.g) << ","
                                            << int(c.odd_pixel.b);
  }
}

TEST(PdfStoredImage, SizeReducedByTheRootOfTheOverflowToTheRawLimit) {
  struct Case {
    uint32_t w;
    uint32_t h;
    uint32_t bytes_per_pixel;
    PdfPixelSize stored;
  };
  constexpr uint64_t kLimit = 2097152;
  for (const Case& c : {
           Case{3000, 2000, 3, {1024, 683}},  // √(2097152 / 18000000) ≈ 0.3413
           Case{2000, 3000, 3, {683, 1024}},
           Case{836, 836, 3, {836, 836}},     // 2096688 bytes: within the limit
           Case{837, 837, 3, {836, 836}},     // 2101707 bytes: just over
           Case{2048, 1024, 1, {2048, 1024}},  // exactly the limit
           Case{2048, 1025, 1, {2047, 1024}},
           Case{3000, 2000, 1, {1774, 1182}},  // grey keeps three times the pixels of colour
           Case{1000000, 1, 3, {836092, 1}},   // never below one pixel
       }) {
    EXPECT_EQ(pdf_stored_size(c.w, c.h, c.bytes_per_pixel, kLimit), c.stored) << c.w << "x" << c.h;
  }
}

TEST(PdfStoredImage, NearestReductionTakesTheFlooredSourcePixel) {
  // 5 × 3 pixels of one channel numbered 10·y + x.
  std::vector<uint8_t> samples;
  for (uint8_t y = 0; y < 3; ++y) {
    for (uint8_t x = 0; x < 5; ++x) samples.push_back(static_cast<uint8_t>(10 * y + x));
  }
  EXPECT_EQ(reduce_nearest(samples, 5, 3, 1, {2, 2}), (std::vector<uint8_t>{0, 2, 10, 12}));
  EXPECT_EQ(reduce_nearest(samples, 5, 3, 1, {3, 1}), (std::vector<uint8_t>{0, 1, 3}));
  EXPECT_EQ(reduce_nearest(samples, 5, 3, 1, {5, 3}), samples);

  // Channels move together.
  const std::vector<uint8_t> rgb{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(reduce_nearest(rgb, 4, 1, 3, {2, 1}), (std::vector<uint8_t>{1, 2, 3, 7, 8, 9}));
}

TEST(PdfStoredImage, ColourAsJpegAtTheLossyQualityGreyAsLzw) {
  struct Case {
    const char* what;
    Rgb8Image image;
    PdfColourSpace colour;
    PdfImageFilter filter;
    PdfPixelSize stored;
  };
  const PdfImageSettings settings{.lossy_quality = 0.85f, .max_image_bytes = 2097152};
  Rgb8Image grey = testing::solid_rgb8(64, 32, 90, 92, 89);
  for (const Case& c : {
           Case{"colour", testing::noise_image(64, 48, 1), PdfColourSpace::Rgb, PdfImageFilter::Dct, {64, 48}},
           Case{"grey", grey, PdfColourSpace::Grey, PdfImageFilter::Lzw, {64, 32}},
           Case{"large colour", testing::gradient_image(3000, 2000), PdfColourSpace::Rgb, PdfImageFilter::Dct,
                {1024, 683}},
       }) {
    Rgb8Image input = c.image;
    const auto stored = store_pdf_image(std::move(input), settings);
    ASSERT_TRUE(stored) << c.what << ": " << stored.error().text();
    EXPECT_EQ(stored->colour, c.colour) << c.what;
    EXPECT_EQ(stored->filter, c.filter) << c.what;
    EXPECT_EQ((PdfPixelSize{stored->width, stored->height}), c.stored) << c.what;
    if (c.filter == PdfImageFilter::Dct) {
      auto decompressor = TjHandle::decompressor();
      ASSERT_TRUE(decompressor);
      const auto header = read_jpeg_header(*decompressor, stored->data);
      ASSERT_TRUE(header) << c.what;
      EXPECT_EQ((PdfPixelSize{header->width, header->height}), c.stored) << c.what;
    }
  }
}

TEST(PdfStoredImage, ColourJpegQualityFollowsTheSetting) {
  const Rgb8Image image = testing::noise_image(256, 256, 7);
  struct Stored {
    size_t bytes;
    double mean_error;
  };
  auto stored_at = [&](float quality) {
    Rgb8Image copy = image;
    const PdfStoredImage stored =
        store_pdf_image(std::move(copy), {.lossy_quality = quality, .max_image_bytes = 2097152}).value();
    const Rgb8Image decoded = testing::tj_decode(stored.data);
    double error = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) error += std::abs(int{decoded.pixels[i]} - int{image.pixels[i]});
    return Stored{stored.data.size(), error / static_cast<double>(image.pixels.size())};
  };
  const Stored at_85 = stored_at(0.85f);
  const Stored at_50 = stored_at(0.50f);
  EXPECT_LT(at_50.bytes, at_85.bytes);
  EXPECT_LT(at_85.mean_error, at_50.mean_error);
  EXPECT_LT(at_85.mean_error, 15.0);  // pixel noise is the hardest case for a JPEG
}

TEST(PdfByteSize, ParsesUnitsInAnyCase) {
  struct Case {
    const char* text;
    std::optional<uint64_t> bytes;
  };
  for (const Case& c : {
           Case{"2MB", 2097152},
           Case{"2mb", 2097152},
           Case{"2Mb", 2097152},
           Case{"512KB", 524288},
           Case{"1GB", 1073741824},
           Case{"100B", 100},
           Case{"100", 100},
           Case{"MB", std::nullopt},
           Case{"2 MB", std::nullopt},
           Case{"2TB", std::nullopt},
           Case{"-2MB", std::nullopt},
           Case{"", std::nullopt},
           Case{"18446744073709551615GB", std::nullopt},  // beyond 64 bits
       }) {
    EXPECT_EQ(parse_byte_size(c.text), c.bytes) << c.text;
  }
}

}  // namespace
}  // namespace engine
