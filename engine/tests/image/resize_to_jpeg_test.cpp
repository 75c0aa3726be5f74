// resize_image_to_jpeg: an image file as upright JPEG bytes within a long side, EXIF carried over.
#include "image/resize_to_jpeg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/rgb8_to_rgba_f32.h"
#include "support/exif_fixtures.h"
#include "support/jpeg_test_images.h"
#include "support/raw_fixtures.h"
#include "support/rgb_pixel.h"

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;

// Each case checks two sizes. The target scales both sides by max_side over the long side, and the
// resized one is the source's own shape fitted inside that target. For 5 × 3 within 4 the factor
// 0.8 gives 4 × 2.4, so the target is 4 × 2. Fitting 5:3 into it is bound by the height, 2/3,
// which gives 3.33 × 2 and so 3 × 2. A source already within the limit keeps its size, and a limit
// of 0 still yields one pixel.
TEST(PlanResize, TargetAndFittedSizes) {
  struct Case {
    uint32_t width, height, max_side;
    PixelSize target, resized;
  };
  for (const Case& c : {
           Case{4000, 3000, 1000, {1000, 750}, {1000, 750}},
           Case{3000, 4000, 1000, {750, 1000}, {750, 1000}},
           Case{800, 600, 1000, {800, 600}, {800, 600}},
           Case{1000, 1000, 1000, {1000, 1000}, {1000, 1000}},
           Case{4000, 3000, 0, {1, 1}, {1, 1}},
           Case{5, 3, 4, {4, 2}, {3, 2}},  // fitted to the aspect ratio: one pixel less on one side
           Case{3, 2, 2, {2, 1}, {2, 1}},
       }) {
    const ResizePlan plan = plan_resize(c.width, c.height, c.max_side);
    EXPECT_EQ(plan.target, c.target) << c.width << "x" << c.height << " max " << c.max_side;
    EXPECT_EQ(plan.resized, c.resized) << c.width << "x" << c.height << " max " << c.max_side;
  }
}

class ResizeToJpegTest : public ::testing::Test {
 protected:
  // Returns the full path, so a test can pass the result straight to resize_image_to_jpeg.
  std::string write(const std::string& name, const Bytes& bytes) const {
    const std::string path = dir_.path(name);
    testing::write_bytes(path, bytes);
    return path;
  }

  // GoogleTest builds a new fixture object for each test, so no two tests share this directory
  // object.
  testing::ScratchDir dir_;
};

TEST_F(ResizeToJpegTest, ShrinksUprightAndStatesTheNewSizeInTheExif) {
  // Stored 400 × 300 with its left half red; orientation 6 shows it 300 × 400 with the red half on top.
  const auto stored = testing::halves_image(400, 300, {230, 20, 20}, {20, 20, 230});
  const std::string path =
      write("photo.jpg", testing::with_exif_orientation(testing::tj_encode(stored, kSubsamp444), 6));

  // The limit applies to the upright 300 × 400 picture: 100 / 400 is a quarter, hence 75 × 100.
  // Without the turn the size would come out as 100 × 75.
  const auto jpeg = resize_image_to_jpeg(path, 100, 90);
  ASSERT_TRUE(jpeg) << jpeg.error().text();
  EXPECT_EQ(testing::jpeg_size(*jpeg), (testing::JpegSize{75, 100}));
  const auto pixels = testing::tj_decode(*jpeg);
  // Column 37 is the middle of the 75, and rows 15 and 85 lie far from the colour edge at row 50,
  // so blur from scaling cannot reach them. The tolerance of 30 leaves room for JPEG loss. A turn
  // in the wrong direction would put blue on top.
  EXPECT_TRUE(testing::near_colour(testing::pixel_at(pixels, 37, 15), {230, 20, 20}, 30));
  EXPECT_TRUE(testing::near_colour(testing::pixel_at(pixels, 37, 85), {20, 20, 230}, 30));

  const auto block = testing::exif_block_of(*jpeg);
  ASSERT_TRUE(block);
  const auto values = testing::exif_values(*block);
  // The pixels are already turned, so the tag has to become 1; a 6 carried over would make viewers
  // turn the picture a second time.
  EXPECT_EQ(values.at("Exif.Image.Orientation"), "1");
  EXPECT_EQ(values.at("Exif.Image.ImageWidth"), "75");
  EXPECT_EQ(values.at("Exif.Image.ImageLength"), "100");
  EXPECT_EQ(values.at("Exif.Photo.PixelXDimension"), "75");
  EXPECT_EQ(values.at("Exif.Photo.PixelYDimension"), "100");
  EXPECT_EQ(values.at("Exif.Photo.ColorSpace"), "1");
}

TEST_F(ResizeToJpegTest, NeverEnlargesAndStatesTheKeptSize) {
  const std::string path =
      write("small.jpg", testing::with_exif_orientation(testing::tj_encode(testing::gradient_image(80, 60), 2), 1));
  // Fitting 80 to 1000 would mean a factor of 12.5; the size has to stay as it is instead.
  const auto jpeg = resize_image_to_jpeg(path, 1000, 85);
  ASSERT_TRUE(jpeg) << jpeg.error().text();
  EXPECT_EQ(testing::jpeg_size(*jpeg), (testing::JpegSize{80, 60}));
  const auto values = testing::exif_values(*testing::exif_block_of(*jpeg));
  // One width and one height, taken from different EXIF groups, show that both groups state the
  // kept size.
  EXPECT_EQ(values.at("Exif.Image.ImageWidth"), "80");
  EXPECT_EQ(values.at("Exif.Photo.PixelYDimension"), "60");
}

TEST_F(ResizeToJpegTest, APngWithoutExifGivesPlainJpegAndAZeroSideOnePixel) {
  const std::string path = write("plain.png", testing::encode_png(testing::gradient_image(64, 48)));
  const auto jpeg = resize_image_to_jpeg(path, 32, 85);
  ASSERT_TRUE(jpeg) << jpeg.error().text();
  EXPECT_EQ(testing::jpeg_size(*jpeg), (testing::JpegSize{32, 24}));
  EXPECT_FALSE(testing::exif_block_of(*jpeg));

  // The limit of 0 follows the plan's one-pixel minimum and is no error.
  const auto dot = resize_image_to_jpeg(path, 0, 85);
  ASSERT_TRUE(dot) << dot.error().text();
  EXPECT_EQ(testing::jpeg_size(*dot), (testing::JpegSize{1, 1}));
}

TEST_F(ResizeToJpegTest, QualityBytesAreClampedToOneToHundred) {
  // A limit of 1000 leaves the 48 × 40 noise unscaled, so the quality is the only thing that
  // differs between the encodings.
  const std::string path = write("noise.png", testing::encode_png(testing::noise_image(48, 40, 7)));
  auto encode = [&](uint8_t quality) {
    auto jpeg = resize_image_to_jpeg(path, 1000, quality);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to return
    // bytes. Two failed encodings would compare equal as empty vectors, but the failure is already
    // recorded here.
    EXPECT_TRUE(jpeg) << jpeg.error().text();
    return jpeg.value_or(Bytes{});
  };
  EXPECT_EQ(encode(0), encode(1));
  EXPECT_EQ(encode(255), encode(100));
  // Guards the two equalities above, which would also hold if the quality were ignored.
  EXPECT_LT(encode(1).size(), encode(100).size());
}

// An 8 × 8 red spot (one face for the detector) on a green field: at full quality the colour is not
// subsampled, so the spot stays red; below it 4:2:0 halves the chroma and the spot washes out.
TEST_F(ResizeToJpegTest, FullQualityKeepsASmallSpotsColourAndLowerQualitiesSubsample) {
  // Both halves get the same green, which makes a uniform field.
  Rgb8Image image = testing::halves_image(64, 48, {150, 255, 60}, {150, 255, 60});
  // The spot covers columns 29 to 36 and rows 21 to 28. Its odd start makes the 2 × 2 chroma
  // blocks of 4:2:0 straddle its border: columns 28 and 29 share one sample, half field and half
  // spot.
  for (uint32_t y = 21; y < 29; ++y) {
    for (uint32_t x = 29; x < 37; ++x) {
      // Index of the red byte in tightly packed rows: for x 29, y 21 it is (21 × 64 + 29) × 3 =
      // 4119.
      const size_t i = (size_t{y} * image.width + x) * 3;
      image.pixels[i] = 255;
      image.pixels[i + 1] = 0;
      image.pixels[i + 2] = 0;
    }
  }
  const std::string path = write("spot.png", testing::encode_png(image));
  struct Case {
    uint8_t quality;
    int32_t subsampling;
    bool spotStaysRed;
  };
  const auto decompressor = TjHandle::decompressor();
  ASSERT_TRUE(decompressor) << decompressor.error();
  // 255 is clamped to 100 and so counts as full quality, while 99 is the nearest value that
  // already subsamples.
  for (const Case& c : {Case{100, kSubsamp444, true}, Case{255, kSubsamp444, true}, Case{99, kSubsamp420, false},
                        Case{85, kSubsamp420, false}}) {
    // Cast to int because a uint8_t would be printed as a character.
    SCOPED_TRACE(int{c.quality});
    const auto jpeg = resize_image_to_jpeg(path, 1000, c.quality);
    ASSERT_TRUE(jpeg) << jpeg.error().text();
    const auto header = read_jpeg_header(*decompressor, *jpeg);
    ASSERT_TRUE(header) << header.error();
    EXPECT_EQ(header->subsampling, c.subsampling);
    const Rgb8Image decoded = testing::tj_decode(*jpeg);
    // One pixel beyond the tolerance is enough to clear this, so the lower qualities need only
    // spoil part of the spot, while full quality must keep all 64 pixels.
    bool allRed = true;
    for (uint32_t y = 21; y < 29; ++y) {
      for (uint32_t x = 29; x < 37; ++x) allRed = allRed && testing::near_colour(testing::pixel_at(decoded, x, y), {255, 0, 0}, 24);
    }
    EXPECT_EQ(allRed, c.spotStaysRed) << testing::pixel_at(decoded, 29, 21);
  }
}

TEST(JpegSubsamplingAtQuality, NoneAtFullQualityElseTheCallersChoice) {
  struct Case {
    float quality;
    int32_t reduced;
    int32_t expected;
  };
  // Full quality begins between 99.4 and 99.6, and values above 100 count as full too. A NaN takes
  // the caller's choice.
  for (const Case& c : {Case{100, kSubsamp420, kSubsamp444}, Case{99.6f, kSubsamp420, kSubsamp444},
                        Case{150, kSubsamp422, kSubsamp444}, Case{99.4f, kSubsamp420, kSubsamp420},
                        Case{90, kSubsamp422, kSubsamp422}, Case{std::nanf(""), kSubsamp420, kSubsamp420}}) {
    EXPECT_EQ(jpeg_subsampling_at_quality(c.quality, c.reduced), c.expected) << c.quality << " " << c.reduced;
  }
}

TEST_F(ResizeToJpegTest, UnreadableFilesAreErrors) {
  // Three ways to fail: no file, a file of zero bytes, and 64 bytes of value 3 under an image
  // name. The list is built before the loop starts, so both files exist by the first pass.
  for (const std::string& path : {dir_.path("missing.jpg"), write("empty.jpg", {}), write("junk.png", Bytes(64, 3))}) {
    const auto jpeg = resize_image_to_jpeg(path, 100, 85);
    ASSERT_FALSE(jpeg) << path;
    // The message has to name the file, whichever step failed.
    EXPECT_NE(jpeg.error().text().find(path), std::string::npos) << jpeg.error().text();
  }
}

TEST(ConvertRgb8Image, BytesBecomeUnitFloatsWithOpaqueAlpha) {
  const Rgb8Image image{2, 1, {0, 51, 255, 255, 102, 1}};
  const DecodedImage rgba = convert_rgb8_image(image);
  EXPECT_EQ(rgba.width, 2u);
  EXPECT_EQ(rgba.height, 1u);
  EXPECT_EQ(rgba.layout, PixelLayout::RGBA32F);
  // Compared exactly, so the conversion has to give the same floats as dividing by 255: 51 becomes
  // 0.2 and 102 becomes 0.4. The 1.0f after each three colours is the added alpha.
  const std::vector<float> expected = {0.0f, 51.0f / 255.0f, 1.0f, 1.0f, 1.0f, 102.0f / 255.0f, 1.0f / 255.0f, 1.0f};
  EXPECT_EQ(rgba.f32(), expected);
  EXPECT_EQ(image.pixels.size(), 6u);  // the input stays with the caller
}

}  // namespace
}  // namespace engine
