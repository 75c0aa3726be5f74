#include "image/working_rgb.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace engine {
namespace {

Rgb8Image pixel(uint8_t r, uint8_t g, uint8_t b) { return Rgb8Image{1, 1, {r, g, b}}; }

std::vector<uint8_t> round_trip(uint8_t r, uint8_t g, uint8_t b) {
  return working_rgb_to_rgb8(working_rgb_from_rgb8(pixel(r, g, b))).value().pixels;
}

std::vector<uint8_t> bytes_of(float r, float g, float b) {
  return working_rgb_to_rgb8(WorkingRgb{{r, g, b}, 1, 1}).value().pixels;
}

TEST(WorkingRgb, MatricesInSinglePrecision) {
  const Matrix3f& to_srgb = prophoto_to_srgb_matrix();
  const Matrix3f expected{{{2.0340765f, -0.7273344f, -0.30674183f},
                           {-0.22881353f, 1.2317302f, -0.002916919f},
                           {-0.008569777f, -0.15328664f, 1.1618567f}}};
  const Matrix3f inverse{{{0.5293458f, 0.33007282f, 0.1405813f},
                          {0.09837442f, 0.87346107f, 0.028164716f},
                          {0.0168832f, 0.11767249f, 0.8654442f}}};
  for (size_t r = 0; r < 3; ++r) {
    for (size_t c = 0; c < 3; ++c) {
      EXPECT_NEAR(to_srgb[r][c], expected[r][c], 2e-6f) << r << c;
      EXPECT_NEAR(srgb_to_prophoto_matrix()[r][c], inverse[r][c], 2e-6f) << r << c;
    }
  }
}

TEST(WorkingRgb, EightBitRoundTrips) {
  struct Case {
    std::array<uint8_t, 3> in;
    std::vector<uint8_t> out;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},         {{128, 128, 128}, {128, 128, 128}}, {{200, 150, 120}, {200, 150, 120}},
      {{255, 255, 255}, {249, 249, 249}}, {{255, 0, 0}, {255, 0, 0}},     {{0, 255, 0}, {0, 255, 0}},
      {{0, 0, 255}, {0, 0, 255}},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip(c.in[0], c.in[1], c.in[2]), c.out) << int(c.in[0]);
  const WorkingRgb grey = working_rgb_from_rgb8(pixel(128, 128, 128));
  EXPECT_NEAR(grey.data[0], 0.2158605f, 1e-6f);
  EXPECT_NEAR(grey.data[1], 0.2158606f, 1e-6f);
  EXPECT_NEAR(grey.data[2], 0.2158605f, 1e-6f);
  const WorkingRgb white = working_rgb_from_rgb8(pixel(255, 255, 255));
  for (float v : white.data) EXPECT_NEAR(v, 1.0f, 3e-7f);
}

// Written over a buffer already held, the conversion gives the allocating form's values and the image's size,
// whether that buffer was larger, smaller or of the same size.
TEST(WorkingRgb, ConversionIntoAHeldBufferMatchesTheFreshOne) {
  Rgb8Image bytes{3, 2, {}};
  for (uint8_t i = 0; i < 18; ++i) bytes.pixels.push_back(static_cast<uint8_t>(i * 14 + 3));
  const WorkingRgb fresh = working_rgb_from_rgb8(bytes);
  for (const std::size_t held : {std::size_t{3}, std::size_t{18}, std::size_t{30}}) {
    WorkingRgb out{std::vector<float>(held, -7.0f), 1, 1};
    working_rgb_from_rgb8_into(bytes, out);
    EXPECT_EQ(out.width, 3u) << held;
    EXPECT_EQ(out.height, 2u) << held;
    EXPECT_EQ(out.data, fresh.data) << held;
  }
}

// The table gives the formula's byte for every float: checked around the first value of each byte, over a
// spread of bit patterns across 0..1, and for the values the table does not look up.
TEST(WorkingRgb, EncodedByteTableGivesTheFormulasBytes) {
  const auto expect_same = [](float v) {
    ASSERT_EQ(srgb_encoded_byte(v), srgb_encoded_byte_exact(v)) << std::hexfloat << v;
  };
  for (float v : {0.0f, -0.0f, -1.0f, 1.0f, 2.0f, std::numeric_limits<float>::denorm_min(),
                  std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN(), 0.0031308f, std::nextafter(1.0f, 0.0f)}) {
    expect_same(v);
  }
  constexpr uint32_t kOneBits = 0x3F800000;
  for (uint32_t bits = 0; bits <= kOneBits; bits += 4099) expect_same(std::bit_cast<float>(bits));
  // Every float within 256 steps of where each byte begins, that point found by inverting the encoding.
  for (uint32_t k = 1; k < 256; ++k) {
    const double encoded = (k - 0.5) / 255.0;
    const double linear = encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
    const auto near = std::bit_cast<uint32_t>(static_cast<float>(linear));
    for (uint32_t bits = near - 256; bits <= near + 256; ++bits) expect_same(std::bit_cast<float>(bits));
  }
}

TEST(WorkingRgb, HighlightRollOffAndNegativeFloor) {
  EXPECT_EQ(bytes_of(0.9f, 0.9f, 0.9f), (std::vector<uint8_t>{243, 243, 243}));
  EXPECT_EQ(bytes_of(0.95f, 0.95f, 0.95f), (std::vector<uint8_t>{247, 247, 247}));
  EXPECT_EQ(bytes_of(2.0f, 2.0f, 2.0f), (std::vector<uint8_t>{254, 254, 254}));
  EXPECT_EQ(bytes_of(10.0f, 10.0f, 10.0f), (std::vector<uint8_t>{255, 255, 255}));
  EXPECT_EQ(bytes_of(0.0f, 1.0f, 0.0f), (std::vector<uint8_t>{0, 255, 0}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(bytes_of(nan, nan, nan), (std::vector<uint8_t>{0, 0, 0}));
}

// A whole image converts pixel by pixel as a single pixel does (the image's bulk goes through the vector loop
// where the processor has one; a lone pixel through the plain loop), to RGB and to RGBA alike: special values,
// values around the first value of each byte, the roll-off and the floor, and a seeded spread.
TEST(WorkingRgb, ImageBytesEqualEachPixelsOwn) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> specials{nan,   -0.0f, 0.0f,  -1e-8f, -0.3f, 1e-10f, std::numeric_limits<float>::denorm_min(),
                                    0.0031308f, 0.5f, 0.9f, 0.95f, 1.0f, 2.0f, 10.0f, inf, -inf};
  std::vector<float> values;
  for (float r : specials) {
    for (float g : specials) {
      for (float b : {specials[0], specials[2], specials[4], specials[8], specials[12], specials[14]}) {
        values.insert(values.end(), {r, g, b});
      }
    }
  }
  // Grey pixels whose display value lies a few steps either side of where each byte begins.
  for (uint32_t k = 1; k < 256; ++k) {
    const double encoded = (k - 0.5) / 255.0;
    const double linear = encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
    const Rgb3f grey = srgb_linear_to_working({float(linear), float(linear), float(linear)});
    for (int step = -8; step <= 8; ++step) {
      for (const float c : grey) {
        values.push_back(std::bit_cast<float>(std::bit_cast<uint32_t>(c) + static_cast<uint32_t>(step)));
      }
    }
  }
  std::mt19937 random(47);
  std::uniform_real_distribution<float> spread(-0.2f, 1.6f);
  while (values.size() % 3 != 0 || values.size() < 3 * 9001) values.push_back(spread(random));
  const auto pixels = static_cast<uint32_t>(values.size() / 3);  // not a multiple of eight
  const WorkingRgb image{values, pixels, 1};
  const std::vector<uint8_t> rgb = working_rgb_to_rgb8(image).value().pixels;
  std::vector<uint8_t> rgba(size_t{pixels} * 4);
  ASSERT_TRUE(working_rgb_into_rgba(image, rgba).has_value());
  for (uint32_t i = 0; i < pixels; ++i) {
    const std::vector<uint8_t> own = bytes_of(values[i * 3], values[i * 3 + 1], values[i * 3 + 2]);
    const std::vector<uint8_t> in_rgb(rgb.begin() + i * 3, rgb.begin() + i * 3 + 3);
    const std::vector<uint8_t> in_rgba(rgba.begin() + i * 4, rgba.begin() + i * 4 + 3);
    ASSERT_EQ(in_rgb, own) << "pixel " << i << std::hexfloat << " " << values[i * 3] << " " << values[i * 3 + 1]
                           << " " << values[i * 3 + 2];
    ASSERT_EQ(in_rgba, own) << "pixel " << i;
    ASSERT_EQ(rgba[i * 4 + 3], 255) << "pixel " << i;
  }
}

// Both buffers get the bytes of the one-buffer conversion, over a picture of many copied blocks whose pixel
// count is not a multiple of eight; a copy of another length is refused before anything is written.
TEST(WorkingRgb, ConversionIntoTwoBuffersWritesTheSameBytesIntoBoth) {
  std::mt19937 random(53);
  std::uniform_real_distribution<float> spread(-0.2f, 1.6f);
  WorkingRgb image{std::vector<float>(size_t{301} * 101 * 3), 301, 101};
  for (float& v : image.data) v = spread(random);
  std::vector<uint8_t> once(size_t{301} * 101 * 4);
  ASSERT_TRUE(working_rgb_into_rgba(image, once).has_value());
  std::vector<uint8_t> reply(once.size(), 7);
  std::vector<uint8_t> kept(once.size(), 9);
  ASSERT_TRUE(working_rgb_into_rgba_twice(image, reply, kept).has_value());
  EXPECT_EQ(reply, once);
  EXPECT_EQ(kept, once);

  std::vector<uint8_t> short_copy(once.size() - 4, 3);
  EXPECT_EQ(working_rgb_into_rgba_twice(image, reply, short_copy).error(), "rgba size");
  EXPECT_EQ(short_copy, std::vector<uint8_t>(once.size() - 4, 3));
}

TEST(WorkingRgb, BufferConversionsAndTheirErrors) {
  EXPECT_EQ(working_rgb_to_rgb8(WorkingRgb{{0.5f, 0.5f}, 1, 1}).error(), "working rgb size");
  EXPECT_EQ(gpu_srgb01_to_working_rgb(std::vector<float>(5), 2, 1).error(), "gpu_srgb01_f32 len mismatch");
  EXPECT_EQ(gpu_prophoto_to_working_rgb(std::vector<float>(7), 2, 1).error(), "gpu_prophoto_f32 len mismatch");
  EXPECT_EQ(working_rgb_from_linear_prophoto(2, 1, std::vector<float>(5)).error(), "linear_prophoto_f32 len mismatch");
  EXPECT_EQ(working_rgb_from_linear_prophoto(4294967295u, 4294967295u, {}).error(),
            "linear_prophoto_f32 dimensions overflow");

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const WorkingRgb linear = working_rgb_from_linear_prophoto(2, 1, std::vector<float>{-0.5f, nan, 0.25f, 3.0f, 0.0f, 1.0f}).value();
  EXPECT_EQ(linear.data, (std::vector<float>{0.0f, 0.0f, 0.25f, 3.0f, 0.0f, 1.0f}));

  const std::vector<float> srgb01{0.5f, 0.25f, 1.0f};
  const WorkingRgb from_gpu = gpu_srgb01_to_working_rgb(srgb01, 1, 1).value();
  const Rgb3f expected = srgb_pixel_to_working({0.5f, 0.25f, 1.0f});
  EXPECT_EQ(from_gpu.data, std::vector<float>(expected.begin(), expected.end()));
  const std::vector<float> back = working_rgb_to_gpu_srgb01(from_gpu.data);
  const Rgb3f encoded = working_pixel_to_srgb(expected);
  EXPECT_EQ(back, std::vector<float>(encoded.begin(), encoded.end()));
  EXPECT_EQ(gpu_prophoto_to_working_rgb(std::vector<float>{1, 2, 3}, 1, 1).value().data, (std::vector<float>{1, 2, 3}));
}

TEST(WorkingRgb, Downscale1024IsNearestNeighbour) {
  WorkingRgb big{std::vector<float>(size_t{4000} * 3000 * 3), 4000, 3000};
  for (size_t i = 0; i < big.data.size() / 3; ++i) {
    big.data[i * 3] = static_cast<float>(i % 4000);
    big.data[i * 3 + 1] = static_cast<float>(i / 4000);
  }
  const WorkingRgb proxy = working_rgb_downscale_1024(big);
  ASSERT_EQ(proxy.width, 1024u);
  ASSERT_EQ(proxy.height, 768u);
  for (const auto& [x, y] : {std::pair{0u, 0u}, {1u, 1u}, {1023u, 767u}, {500u, 300u}}) {
    const size_t at = (size_t{y} * 1024 + x) * 3;
    EXPECT_EQ(proxy.data[at], std::floor(3.90625f * x)) << x;
    EXPECT_EQ(proxy.data[at + 1], std::floor(3.90625f * y)) << y;
  }
  const WorkingRgb square{std::vector<float>(size_t{1024} * 1024 * 3, 0.5f), 1024, 1024};
  EXPECT_EQ(working_rgb_downscale_1024(square).data, square.data);
  const WorkingRgb thin = working_rgb_downscale_1024(WorkingRgb{std::vector<float>(size_t{5000} * 3 * 3), 5000, 3});
  EXPECT_EQ(thin.width, 1024u);
  EXPECT_EQ(thin.height, 1u);
}

}  // namespace
}  // namespace engine
