/*
 * Makes the pictures the super resolution tests feed in and expect back, compares them, moves
 * bytes to and from files, and loads the test models. A typical test enlarges varied_rgb8 and
 * holds the result against pixel_replication of the same picture with same_picture. Failures name
 * a position, so a bad seam can be located from the message.
 */
#include "super_resolution/sr_test_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "models/load_model.h"
#include "models/sr_scale_key.h"

namespace engine::testing {

Rgb8Image pixel_replication(const Rgb8Image& image, uint32_t scale) {
  Rgb8Image big{image.width * scale, image.height * scale, {}};
  big.pixels.resize(size_t{big.width} * big.height * 3);
  for (uint32_t y = 0; y < big.height; ++y) {
    for (uint32_t x = 0; x < big.width; ++x) {
      for (size_t c = 0; c < 3; ++c) {
        // Integer division maps a block of scale × scale pixels back to one source pixel: at scale
        // 2, x = 6 and 7 both read column 3.
        big.pixels[(size_t{y} * big.width + x) * 3 + c] =
            image.pixels[(size_t{y / scale} * image.width + x / scale) * 3 + c];
      }
    }
  }
  return big;
}

::testing::AssertionResult same_picture(const Rgb8Image& seen, const Rgb8Image& expected, int tolerance) {
  // Sizes are compared first because the loop below uses one index for both buffers.
  if (seen.width != expected.width || seen.height != expected.height) {
    return ::testing::AssertionFailure() << "size " << seen.width << "x" << seen.height << ", expected "
                                         << expected.width << "x" << expected.height;
  }
  for (size_t i = 0; i < seen.pixels.size(); ++i) {
    if (std::abs(int{seen.pixels[i]} - int{expected.pixels[i]}) > tolerance) {
      // In a picture 4 wide, byte 19 is pixel 6, channel 1, reported as (2, 1).
      const size_t pixel = i / 3;
      return ::testing::AssertionFailure() << "pixel (" << pixel % seen.width << ", " << pixel / seen.width
                                           << ") channel " << i % 3 << " is " << int{seen.pixels[i]}
                                           << ", expected " << int{expected.pixels[i]};
    }
  }
  return ::testing::AssertionSuccess();
}

Rgb8Image varied_rgb8(uint32_t width, uint32_t height) {
  Rgb8Image image{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = image.pixels.data() + (size_t{y} * width + x) * 3;
      // Red moves by 7 to the right and by 3 downwards, modulo 256, so direct neighbours differ
      // even where blue stays 0 along row 0.
      p[0] = static_cast<uint8_t>((x * 7 + y * 3) % 256);
      p[1] = static_cast<uint8_t>((x * 13 + y * 29) % 256);
      p[2] = static_cast<uint8_t>((x * y + 11 * y) % 256);
    }
  }
  return image;
}

std::string write_test_file(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream closes on return, so the caller can open the file straight away.
  return path.string();
}

std::vector<uint8_t> read_test_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A stream that did not open gives an empty range, hence an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void load_super_resolution_model(std::string_view model_file, std::string_view relative_key) {
  const auto loaded = load_model_by_id("super_resolution", test_model(model_file), std::string(relative_key));
  // ASSERT_TRUE needs a void function and leaves only this helper; the calling test goes on.
  ASSERT_TRUE(loaded) << loaded.error().text();
}

// The same key serves as the file's path among the test models and as the key it is loaded under.
void load_x2_model() { load_super_resolution_model(kSuperResolutionX2Key, kSuperResolutionX2Key); }
void load_x4_model() { load_super_resolution_model(kSuperResolutionX4Key, kSuperResolutionX4Key); }

}  // namespace engine::testing
