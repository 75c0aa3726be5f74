// How the writer stores images: grey detection, the reduction to the print resolution at the drawn size,
// its filter on real photos and the choice of stream filter.
#include "pdf_export/pdf_stored_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "image/jpeg/jpeg_turbo_core.h"
#include "image/decoded_image.h"
#include "image/image_crop.h"
#include "image/open_image.h"
#include "pdf_export/image_to_pdf_fixtures.h"
#include "support/image_fixtures.h"
#include "support/jpeg_test_images.h"

namespace engine {
namespace {

using testing::Rgb;

// The limit applies to all three channel pairs, red against blue included, so comparing neighbours
// alone is not enough. A difference of exactly 3 still counts as grey.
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
    // The surrounding pixels are grey by the same rule (200, 201, 199 differ by at most 2), so the
    // verdict rests on the odd pixel alone. It stands third of four, which means a check that
    // looks only at the first or last pixel, or averages the image, would miss it.
    std::vector<uint8_t> pixels{50, 50, 50, 200, 201, 199};
    pixels.insert(pixels.end(), {c.odd_pixel.r, c.odd_pixel.g, c.odd_pixel.b});
    pixels.insert(pixels.end(), {7, 7, 7});
    EXPECT_EQ(is_near_grey(pixels), c.grey) << int(c.odd_pixel.r) << "," << int(c.odd_pixel.g) << ","
                                            << int(c.odd_pixel.b);
  }
}

// The largest useful size is the drawn length in inches times the print resolution. For the 4000
// pixel photo that is 493.23 / 72 * 300 = 2055.1, stored as 2055, and the shorter side follows in
// proportion: 2667 * 0.51378 = 1370.2, stored as 1370.
TEST(PdfStoredImage, SizeKeepsThePrintResolutionAtTheDrawnSizeAndNeverEnlarges) {
  struct Case {
    const char* what;
    uint32_t w;
    uint32_t h;
    double points_per_pixel;
    PdfPixelSize stored;
  };
  constexpr double kA4WideWidth = 493.228346;  // points inside the wide margins of a portrait A4 page
  // At 300 ppi the threshold is 72 / 300 = 0.24 points per pixel: at or above it the size stays as
  // it is, below it the size shrinks by points_per_pixel / 0.24. The strip has a ratio of 0.01, so
  // its length becomes 1000 and its height of 0.01 is raised to 1.
  for (const Case& c : {
           Case{"1920 × 1280 across A4: 257 ppi, kept", 1920, 1280, kA4WideWidth / 1920, {1920, 1280}},
           Case{"4000 × 2667 across A4: cut to 300 ppi", 4000, 2667, kA4WideWidth / 4000, {2055, 1370}},
           Case{"2667 × 4000 down A4", 2667, 4000, kA4WideWidth / 4000, {1370, 2055}},
           Case{"exactly 300 ppi", 600, 400, 0.24, {600, 400}},
           Case{"at the image's own size (72 ppi)", 5000, 3333, 1.0, {5000, 3333}},
           Case{"small photo enlarged on the page", 100, 100, 5.0, {100, 100}},
           Case{"a strip never below one pixel", 100000, 1, 0.0024, {1000, 1}},
       }) {
    EXPECT_EQ(pdf_stored_size(c.w, c.h, c.points_per_pixel, 300), c.stored) << c.what;
  }
}

// Each target pixel the mean of the `factor` × `factor` block it covers (width and height multiples of it).
Rgb8Image block_mean(const Rgb8Image& image, uint32_t factor) {
  // A width or height that is not a multiple of the factor would lose its last columns or rows to
  // the integer division, so the caller crops first.
  Rgb8Image out{image.width / factor, image.height / factor,
                std::vector<uint8_t>(size_t{image.width / factor} * (image.height / factor) * 3)};
  for (uint32_t y = 0; y < out.height; ++y) {
    for (uint32_t x = 0; x < out.width; ++x) {
      for (uint32_t channel = 0; channel < 3; ++channel) {
        uint32_t sum = 0;
        for (uint32_t dy = 0; dy < factor; ++dy) {
          for (uint32_t dx = 0; dx < factor; ++dx) {
            // Pixels lie row by row, three bytes each, without padding. The row number is widened
            // to size_t before it is multiplied by the width, so the index does not wrap in 32
            // bits.
            sum += image.pixels[(size_t{y * factor + dy} * image.width + x * factor + dx) * 3 + channel];
          }
        }
        // Adding half the divisor rounds to the nearest value instead of down. With a factor of 4,
        // a sum of 24 gives (24 + 8) / 16 = 2 for a mean of 1.5.
        out.pixels[(size_t{y} * out.width + x) * 3 + channel] = static_cast<uint8_t>((sum + factor * factor / 2) /
                                                                                     (factor * factor));
      }
    }
  }
  return out;
}

// Real photos drawn at a quarter of the print resolution's pixels are stored as smooth as a block mean of
// them: a reduction that picks single pixels leaves their fine detail as jagged, aliased noise.
TEST(PdfStoredImage, ReductionFiltersRealPhotosSmoothly) {
  // This is 0.06 points per pixel, or 1200 ppi. It is four times the print resolution, so each
  // side is stored at a quarter of its length, matching the blocks of 4 in the reference.
  constexpr double kQuarter = 0.25 * 72 / 300;
  for (const char* name : {"astronaut.png", "coffee.png", "rocket.jpg", "chelsea.png"}) {
    const std::string path = std::string("/usr/lib/python3/dist-packages/skimage/data/") + name;
    auto decoded = open_image(path);
    ASSERT_TRUE(decoded) << path << " (python3-skimage): " << decoded.error().text();
    Rgb8Image photo = to_rgb8(std::move(*decoded));
    // Whole blocks of 4 so that the reference needs no filter of its own.
    photo = crop_rgb8(photo, 0, 0, photo.width / 4 * 4, photo.height / 4 * 4);
    const Rgb8Image reference = block_mean(photo, 4);

    // The explicit copy leaves the photo itself untouched. The high quality keeps the JPEG's own
    // loss small, so that the comparison below mainly measures the reduction filter.
    const auto stored = store_pdf_image(Rgb8Image(photo), kQuarter, {.lossy_quality = 0.95f, .print_ppi = 300});
    ASSERT_TRUE(stored) << name << ": " << stored.error().text();
    // The pixel comparison that follows makes sense only for equal dimensions, so a mismatch ends
    // the test here.
    ASSERT_EQ((PdfPixelSize{stored->width, stored->height}), (PdfPixelSize{reference.width, reference.height}))
        << name;
    // The data is decoded as a JPEG, so this also relies on the photos being stored as colour.
    EXPECT_GT(testing::psnr(testing::tj_decode(stored->data), reference), 32.0) << name;
  }
}

// Colour space, stream filter and size are checked together because one decision, grey or not,
// settles the first two. The size depends only on the dimensions and the drawn scale.
TEST(PdfStoredImage, ColourAsJpegAtTheLossyQualityGreyAsLzw) {
  struct Case {
    const char* what;
    Rgb8Image image;
    double points_per_pixel;
    PdfColourSpace colour;
    PdfImageFilter filter;
    PdfPixelSize stored;
  };
  constexpr double kQuarterOfPrint = 0.25 * 72 / 300;
  const PdfImageSettings settings{.lossy_quality = 0.85f, .print_ppi = 300};
  // Channels 90, 92 and 89 differ by up to 3, the edge of what counts as grey, so this image also
  // shows that the tolerance reaches the choice of filter.
  Rgb8Image grey = testing::solid_rgb8(64, 32, 90, 92, 89);
  // At 1.0 point per pixel the image is at 72 ppi, below the print resolution, and keeps its size.
  // At a quarter of the print scale 3000 by 2000 becomes 750 by 500.
  for (const Case& c : {
           Case{"colour", testing::noise_image(64, 48, 1), 1.0, PdfColourSpace::Rgb, PdfImageFilter::Dct, {64, 48}},
           Case{"grey", grey, 1.0, PdfColourSpace::Grey, PdfImageFilter::Lzw, {64, 32}},
           Case{"colour finer than the print", testing::gradient_image(3000, 2000), kQuarterOfPrint,
                PdfColourSpace::Rgb, PdfImageFilter::Dct, {750, 500}},
           Case{"grey finer than the print", testing::grey_noise_image(3000, 2000, 3), kQuarterOfPrint,
                PdfColourSpace::Grey, PdfImageFilter::Lzw, {750, 500}},
       }) {
    // The case is const, so a copy is made that can be moved into the call.
    Rgb8Image input = c.image;
    const auto stored = store_pdf_image(std::move(input), c.points_per_pixel, settings);
    ASSERT_TRUE(stored) << c.what << ": " << stored.error().text();
    EXPECT_EQ(stored->colour, c.colour) << c.what;
    EXPECT_EQ(stored->filter, c.filter) << c.what;
    EXPECT_EQ((PdfPixelSize{stored->width, stored->height}), c.stored) << c.what;
    // A JPEG carries its own width and height in its header, and these must agree with the size
    // recorded beside the data. An LZW stream has no such header, so only the JPEG cases are read
    // back.
    if (c.filter == PdfImageFilter::Dct) {
      auto decompressor = TjHandle::decompressor();
      ASSERT_TRUE(decompressor);
      const auto header = read_jpeg_header(*decompressor, stored->data);
      ASSERT_TRUE(header) << c.what;
      EXPECT_EQ((PdfPixelSize{header->width, header->height}), c.stored) << c.what;
    }
  }
}

// Two settings are compared with each other, so the test does not depend on exact byte counts. A
// lower quality must give both fewer bytes and a larger error; checking size alone would accept
// any setting that merely shrinks the file.
TEST(PdfStoredImage, ColourJpegQualityFollowsTheSetting) {
  const Rgb8Image image = testing::noise_image(256, 256, 7);
  struct Stored {
    size_t bytes;
    double mean_error;
  };
  // Each call stores a fresh copy of the same image at 1.0 point per pixel, where no reduction
  // takes place. The decoded pixels therefore line up index by index with the source. The error is
  // the mean absolute difference per channel value, on the 0 to 255 scale.
  auto stored_at = [&](float quality) {
    Rgb8Image copy = image;
    const PdfStoredImage stored =
        store_pdf_image(std::move(copy), 1.0, {.lossy_quality = quality, .print_ppi = 300}).value();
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

}  // namespace
}  // namespace engine
