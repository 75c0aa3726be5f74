// The average hash of photos, its bit layout and its two image sizes; the short log names of paths.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "face/face_analysis_fixtures.h"
#include "image/phash.h"
#include "runtime/short_path_for_log.h"

namespace engine::testing {
namespace {

constexpr std::array<uint8_t, 3> kBlack{0, 0, 0};
constexpr std::array<uint8_t, 3> kWhite{255, 255, 255};

// The hash that sets exactly the given cells (row, column of the 16 × 16 grid).
PerceptualHash hash_of_cells(const std::set<std::pair<uint32_t, uint32_t>>& cells) {
  PerceptualHash hash;
  for (const auto& [row, column] : cells) {
    const uint32_t c = row * 16 + column;
    hash.words[c / 64] |= uint64_t{1} << (63 - c % 64);
  }
  return hash;
}

std::set<std::pair<uint32_t, uint32_t>> cell_block(uint32_t row0, uint32_t row1, uint32_t col0, uint32_t col1) {
  std::set<std::pair<uint32_t, uint32_t>> cells;
  for (uint32_t r = row0; r < row1; ++r) {
    for (uint32_t c = col0; c < col1; ++c) cells.emplace(r, c);
  }
  return cells;
}

struct HashCase {
  std::string name;
  uint32_t width;
  uint32_t height;
  // Whether the pixel at (x, y) of a width × height photo is white.
  bool (*white)(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
  PerceptualHash expected;
};

void PrintTo(const HashCase& c, std::ostream* os) { *os << c.name << " " << c.width << "x" << c.height; }

class PatternHashTest : public ::testing::TestWithParam<HashCase> {};

TEST_P(PatternHashTest, SetsTheBitsOfTheCellsAboveTheMean) {
  const HashCase& c = GetParam();
  const Rgb8Image photo = painted_rgb8(c.width, c.height, [&](uint32_t x, uint32_t y) {
    return c.white(x, y, c.width, c.height) ? kWhite : kBlack;
  });
  EXPECT_EQ(perceptual_hash(photo), c.expected);
}

bool never(uint32_t, uint32_t, uint32_t, uint32_t) { return false; }
bool right_half(uint32_t x, uint32_t, uint32_t w, uint32_t) { return x >= w / 2; }
bool top_half(uint32_t, uint32_t y, uint32_t, uint32_t h) { return y < h / 2; }
bool top_left_quadrant(uint32_t x, uint32_t y, uint32_t w, uint32_t h) { return x < w / 2 && y < h / 2; }
// The cell at row 2, column 5 of a photo whose sides are multiples of 16.
bool one_cell(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  return x / (w / 16) == 5 && y / (h / 16) == 2;
}

constexpr uint64_t kRightHalfWord = 0x00FF00FF00FF00FFull;
const PerceptualHash kRightHalf{{kRightHalfWord, kRightHalfWord, kRightHalfWord, kRightHalfWord}};
const PerceptualHash kTopHalf{{~0ull, ~0ull, 0, 0}};
const PerceptualHash kTopLeft = hash_of_cells(cell_block(0, 8, 0, 8));
// The triangle filter spreads the lone cell onto its eight neighbours, which still lie above the mean.
const PerceptualHash kOneCell = hash_of_cells(cell_block(1, 4, 4, 7));

// Below 512 × 512 the general resize runs, above it the row-wise reduction: both must agree.
INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternHashTest,
    ::testing::Values(HashCase{"uniform", 64, 48, never, PerceptualHash{}},
                      HashCase{"uniform", 1200, 900, never, PerceptualHash{}},
                      HashCase{"right_half", 64, 48, right_half, kRightHalf},
                      HashCase{"right_half", 1024, 600, right_half, kRightHalf},
                      HashCase{"top_half", 48, 64, top_half, kTopHalf},
                      HashCase{"top_half", 700, 1000, top_half, kTopHalf},
                      HashCase{"top_left", 32, 32, top_left_quadrant, kTopLeft},
                      HashCase{"top_left", 800, 640, top_left_quadrant, kTopLeft},
                      HashCase{"one_cell", 160, 160, one_cell, kOneCell},
                      HashCase{"one_cell", 960, 640, one_cell, kOneCell}),
    [](const auto& info) {
      return info.param.name + "_" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

TEST(PerceptualHashTest, UniformGreyOfAnyLevelHashesToZero) {
  for (uint8_t level : {0, 1, 128, 254, 255}) {
    EXPECT_EQ(perceptual_hash(uniform_rgb8(40, 30, {level, level, level})), PerceptualHash{}) << int(level);
  }
}

TEST(PerceptualHashTest, GreyWeighsGreenAboveRedAboveBlue) {
  // Three vertical bands, pure red, green and blue: grey 76, 149 and 29, row mean 84: the
  // green cells and the two mixed cells at its edges (125 and 109) lie above it.
  const Rgb8Image photo = painted_rgb8(48, 48, [](uint32_t x, uint32_t) -> std::array<uint8_t, 3> {
    if (x < 16) return {255, 0, 0};
    if (x < 32) return {0, 255, 0};
    return {0, 0, 255};
  });
  const PerceptualHash hash = perceptual_hash(photo);
  // Columns 5..10 are green or mostly green, columns 0..4 red and 11..15 blue.
  EXPECT_EQ(hash, hash_of_cells(cell_block(0, 16, 5, 11)));
}

// A smooth scene with a few shapes at two sizes: the two reduction paths compute the same filter.
Rgb8Image scene(uint32_t width, uint32_t height) {
  return painted_rgb8(width, height, [&](uint32_t x, uint32_t y) -> std::array<uint8_t, 3> {
    const float u = static_cast<float>(x) / static_cast<float>(width);
    const float v = static_cast<float>(y) / static_cast<float>(height);
    const bool disc = (u - 0.3f) * (u - 0.3f) + (v - 0.6f) * (v - 0.6f) < 0.04f;
    const bool bar = u > 0.65f && u < 0.8f && v > 0.1f;
    const auto shade = static_cast<uint8_t>(40 + 120 * u * v);
    if (disc) return {230, 200, 180};
    if (bar) return {20, 30, 40};
    return {shade, shade, static_cast<uint8_t>(shade / 2)};
  });
}

TEST(PerceptualHashTest, SmallAndLargeCopiesOfOnePhotoDifferInFewBits) {
  const PerceptualHash small = perceptual_hash(scene(400, 300));
  const PerceptualHash large = perceptual_hash(scene(4000, 3000));
  EXPECT_NE(small, PerceptualHash{});
  EXPECT_LE(hash_distance(small, large), 6u);
  // The mirrored scene is far away.
  const Rgb8Image original = scene(400, 300);
  const Rgb8Image mirrored = painted_rgb8(400, 300, [&](uint32_t x, uint32_t y) {
    const uint8_t* p = original.pixels.data() + (size_t{y} * 400 + (399 - x)) * 3;
    return std::array<uint8_t, 3>{p[0], p[1], p[2]};
  });
  EXPECT_GE(hash_distance(small, perceptual_hash(mirrored)), 40u);
}

TEST(PerceptualHashTest, EmptyImageHashesToZero) {
  EXPECT_EQ(perceptual_hash(Rgb8Image{}), PerceptualHash{});
}

TEST(HashDistanceTest, CountsDifferingBitsOverAllWords) {
  const PerceptualHash a{{0, 0, 0, 0}};
  const PerceptualHash b{{1, 0x8000000000000000ull, 0xFF, ~0ull}};
  EXPECT_EQ(hash_distance(a, b), 1u + 1u + 8u + 64u);
  EXPECT_EQ(hash_distance(b, b), 0u);
}

std::string repeat(std::string_view unit, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += unit;
  return text;
}

TEST(ShortPathForLogTest, KeepsTheFileNameAndShortensLongOnesByCharacters) {
  const std::string name100 = repeat("a", 90) + "0123456789";
  const std::string name80 = repeat("b", 76) + ".jpg";
  const std::string cjk81 = repeat("照", 81);
  struct Case {
    std::string path;
    std::string expected;
  } cases[] = {
      {"/photos/2024/trip/IMG_0001.JPG", "IMG_0001.JPG"},
      {"IMG_0002.jpeg", "IMG_0002.jpeg"},
      {"relative/dir/photo.heic", "photo.heic"},
      {"/photos/album/", "/photos/album/"},
      {"/photos/..", "/photos/.."},
      {"", ""},
      {"/p/" + name100, "…" + name100.substr(21)},
      {"/p/" + name80, name80},
      {"/p/" + cjk81, "…" + repeat("照", 79)},
      {"/p/" + repeat("照", 80), repeat("照", 80)},
      // A file name that is not UTF-8 is no text: the whole path stands.
      {"/p/b\xff.jpg", "/p/b\xff.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(short_path_for_log(c.path), c.expected) << c.path;
}

}  // namespace
}  // namespace engine::testing
