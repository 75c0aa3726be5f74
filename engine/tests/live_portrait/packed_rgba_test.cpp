/*
 * Tests the flat byte form of an RGB image: width and height as 32-bit little-endian numbers, then
 * four bytes a pixel. Malformed arrays are unpacked first for their error texts, then a packed
 * image is read back, and small arrays pin down the alpha byte and the empty image.
 */
#include <gtest/gtest.h>

#include <vector>

#include "live_portrait/packed_rgba.h"
#include "support/image_fixtures.h"

namespace engine {
namespace {

// The total is independent of w and h, so a header can contradict its array's length. Both numbers
// go in low byte first over a filler of 7, and header bytes past a short total are left out.
std::vector<uint8_t> packed_header(uint32_t w, uint32_t h, size_t total) {
  std::vector<uint8_t> bytes(total, 7);
  for (int i = 0; i < 4; ++i) {
    if (i < static_cast<int>(total)) bytes[i] = static_cast<uint8_t>(w >> (8 * i));
    if (4 + i < static_cast<int>(total)) bytes[4 + i] = static_cast<uint8_t>(h >> (8 * i));
  }
  return bytes;
}

struct UnpackCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* error;
};

TEST(PackedRgba, MalformedArraysFailWithTheirTexts) {
  for (const auto& c : {
           UnpackCase{"7 bytes", std::vector<uint8_t>(7, 1), "packed rgba too short"},
           UnpackCase{"zero size", std::vector<uint8_t>(8, 0), "invalid packed rgba size"},
           UnpackCase{"zero height", packed_header(3, 0, 8), "invalid packed rgba size"},
           UnpackCase{"15 bytes for 2x1", packed_header(2, 1, 15), "packed rgba length mismatch: 15 vs 16"},
           UnpackCase{"17 bytes for 2x1", packed_header(2, 1, 17), "packed rgba length mismatch: 17 vs 16"},
           // (2^31)² · 4 + 8 wraps to 8 in 64 bits: the length must not match.
           UnpackCase{"wrapping size", packed_header(0x80000000u, 0x80000000u, 8),
                      "packed rgba length mismatch: 8 vs 18446744073709551624"},
       }) {
    SCOPED_TRACE(c.name);
    auto image = unpack_packed_rgba(c.bytes);
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error().message, c.error);
  }
}

TEST(PackedRgba, RoundTripKeepsPixelsAndWritesOpaqueAlpha) {
  const Rgb8Image image = testing::numbered_rgb8(7, 5);
  const std::vector<uint8_t> packed = pack_rgba(image);
  ASSERT_EQ(packed.size(), 8u + 7 * 5 * 4);
  EXPECT_EQ(std::vector<uint8_t>(packed.begin(), packed.begin() + 8), (std::vector<uint8_t>{7, 0, 0, 0, 5, 0, 0, 0}));
  // Alpha is the fourth byte of a pixel, so the first one sits at 8 + 3 = 11.
  for (size_t k = 8 + 3; k < packed.size(); k += 4) EXPECT_EQ(packed[k], 255) << k;
  auto back = unpack_packed_rgba(packed);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->width, 7u);
  EXPECT_EQ(back->height, 5u);
  EXPECT_EQ(back->pixels, image.pixels);
}

// With alpha 0, multiplying the colours by alpha would give black; 1, 2, 3 must come back as
// stored.
TEST(PackedRgba, AlphaIsDroppedWhateverItIs) {
  std::vector<uint8_t> packed = packed_header(1, 1, 12);
  packed[8] = 1;
  packed[9] = 2;
  packed[10] = 3;
  packed[11] = 0;
  auto image = unpack_packed_rgba(packed);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->pixels, (std::vector<uint8_t>{1, 2, 3}));
}

// Packing accepts a height of 0, although unpacking refuses such a header as an invalid size.
TEST(PackedRgba, HeightZeroPacksTheHeaderAlone) {
  EXPECT_EQ(pack_rgba(Rgb8Image{4, 0, {}}), (std::vector<uint8_t>{4, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace engine
