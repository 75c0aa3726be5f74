// The arithmetic of one detector pass on hand-made inputs: letterbox, head decoding, suppression in input
// space, mapping back to photo pixels, and the choice of windows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "face/detection/scrfd_geometry.h"
#include "image/resample.h"

namespace engine::testing {
namespace {

TEST(LetterboxGeometry, ScaleSizeAndPadding) {
  const struct {
    uint32_t w, h;
    LetterboxGeometry expected;
  } cases[] = {
      {640, 480, {1.0f, 640, 480, 0, 80}},
      {320, 240, {2.0f, 640, 480, 0, 80}},
      {2048, 2000, {0.3125f, 640, 625, 0, 7}},
      {6000, 4000, {640.0f / 6000.0f, 640, 427, 0, 106}},
      {100, 1000, {0.64f, 64, 640, 288, 0}},
      {1, 1, {640.0f, 640, 640, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(letterbox_geometry(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(UsesDetectionWindows, LongSideAndAspect) {
  const struct {
    uint32_t w, h;
    bool windows;
  } cases[] = {
      {6000, 2000, false}, {6001, 2000, true},  {2000, 6001, true}, {7000, 4000, false},
      {6400, 3600, false},  // exactly 16:9
      {6401, 3600, true},   {6401, 0, true},   {6001, 6001, false},
  };
  for (const auto& c : cases) EXPECT_EQ(uses_detection_windows(c.w, c.h), c.windows) << c.w << "x" << c.h;
}

float at(const std::vector<float>& t, int c, int y, int x) { return t[(size_t(c) * 640 + y) * 640 + x]; }

TEST(LetterboxTensor, PlacesNormalisesAndComposites) {
  const LetterboxGeometry g{1.0f, 2, 1, 1, 2};
  // Two RGBA pixels: opaque white, then half-transparent red.
  const std::vector<float> rgba{1, 1, 1, 1, 1, 0, 0, 0.5f};
  const auto t = letterbox_tensor(rgba, 4, 1.0f, g);
  ASSERT_EQ(t.size(), 3u * 640 * 640);
  EXPECT_FLOAT_EQ(at(t, 0, 0, 0), 0.0f);  // grey padding
  EXPECT_FLOAT_EQ(at(t, 1, 2, 0), 0.0f);
  for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(at(t, c, 2, 1), 1.0f);
  EXPECT_FLOAT_EQ(at(t, 0, 2, 2), 0.5f);   // 0.5 × 1 + 0.5 × 0.5 = 0.75
  EXPECT_FLOAT_EQ(at(t, 1, 2, 2), -0.5f);  // 0.25
  EXPECT_FLOAT_EQ(at(t, 2, 3, 2), 0.0f);

  const std::vector<float> bytes{255, 0, 51};
  const auto tb = letterbox_tensor(bytes, 3, 255.0f, LetterboxGeometry{1.0f, 1, 1, 0, 0});
  EXPECT_FLOAT_EQ(at(tb, 0, 0, 0), 1.0f);
  EXPECT_FLOAT_EQ(at(tb, 1, 0, 0), -1.0f);
  EXPECT_FLOAT_EQ(at(tb, 2, 0, 0), -0.6f);
}

// The detector fills its input a resized row at a time: the same floats, bit for bit, as the whole resized
// image letterboxed at once, and none left unwritten (the buffer starts as NaN).
TEST(LetterboxTensor, RowByRowGivesTheWholeImagesTensor) {
  const struct {
    uint32_t w, h;
  } cases[] = {{203, 61}, {61, 203}, {640, 480}, {7, 7}, {1000, 1}, {1, 700}};
  uint32_t seed = 7;
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes(size_t{c.w} * c.h * 3);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    const LetterboxGeometry g = letterbox_geometry(c.w, c.h);
    const auto resized =
        resample_u8_to_f32(bytes, c.w, c.h, 3, g.new_width, g.new_height, ResampleFilter::CatmullRom);
    const std::vector<float> whole = letterbox_tensor(resized, 3, 255.0f, g);
    std::vector<float> rows(kLetterboxTensorSize, std::nanf(""));
    zero_letterbox_border(g, rows);
    resample_u8_to_f32_rows(bytes, c.w, c.h, 3, g.new_width, g.new_height, ResampleFilter::CatmullRom,
                            [&](uint32_t y, std::span<const float> row) { letterbox_row(row, y, 3, 255.0f, g, rows); });
    ASSERT_EQ(rows.size(), whole.size());
    EXPECT_EQ(std::memcmp(rows.data(), whole.data(), whole.size() * sizeof(float)), 0) << c.w << "x" << c.h;
  }
}

// Nine heads of the contract's sizes, all zero.
struct Heads {
  std::array<std::vector<float>, 9> values;
  std::array<int64_t, 9> rows{12800, 3200, 800, 12800, 3200, 800, 12800, 3200, 800};
  std::array<int64_t, 9> cols{1, 1, 1, 4, 4, 4, 10, 10, 10};
  Heads() {
    for (size_t i = 0; i < 9; ++i) values[i].assign(size_t(rows[i] * cols[i]), 0.0f);
  }
  std::array<ScrfdHead, 9> view() const {
    std::array<ScrfdHead, 9> out;
    for (size_t i = 0; i < 9; ++i) out[i] = {values[i], rows[i], cols[i]};
    return out;
  }
};

TEST(DecodeScrfdHeads, AnchorCentresDistancesAndOrder) {
  Heads h;
  // Stride 32, location 21 on the 20-wide grid: centre (32, 32); row 42 is its first anchor.
  h.values[2][42] = 0.8f;
  for (int k = 0; k < 4; ++k) h.values[5][42 * 4 + k] = 0.5f * float(k + 1);
  for (int k = 0; k < 10; ++k) h.values[8][42 * 10 + k] = 0.1f * float(k);
  // Stride 8, location 85 on the 80-wide grid: centre (40, 8); row 171 is its second anchor.
  h.values[0][171] = 0.9f;
  // A score equal to the threshold is not taken.
  h.values[1][10] = 0.5f;
  const auto decoded = decode_scrfd_heads(h.view(), 0.5f);
  ASSERT_TRUE(decoded) << decoded.error();
  ASSERT_EQ(decoded->size(), 2u);
  const ScrfdCandidate& first = (*decoded)[0];
  EXPECT_FLOAT_EQ(first.score, 0.9f);
  EXPECT_EQ((std::array{first.x1, first.y1, first.x2, first.y2}), (std::array{40.0f, 8.0f, 40.0f, 8.0f}));
  const ScrfdCandidate& second = (*decoded)[1];
  EXPECT_FLOAT_EQ(second.score, 0.8f);
  EXPECT_EQ((std::array{second.x1, second.y1, second.x2, second.y2}), (std::array{16.0f, 0.0f, 80.0f, 96.0f}));
  EXPECT_FLOAT_EQ(second.points[0].x, 32.0f);
  EXPECT_FLOAT_EQ(second.points[0].y, 32.0f + 0.1f * 32);
  EXPECT_FLOAT_EQ(second.points[4].x, 32.0f + 0.8f * 32);
  EXPECT_FLOAT_EQ(second.points[4].y, 32.0f + 0.9f * 32);

  EXPECT_TRUE(decode_scrfd_heads(h.view(), 1.0f)->empty());
}

TEST(DecodeScrfdHeads, RefusesHeadsWithTooFewRowsOrColumns) {
  for (auto [index, rows, cols] : {std::tuple{0, 6400, 1}, std::tuple{4, 3200, 3}, std::tuple{8, 799, 10}}) {
    Heads h;
    h.rows[index] = rows;
    h.cols[index] = cols;
    h.values[index].assign(size_t(rows * cols), 0.0f);
    const auto decoded = decode_scrfd_heads(h.view(), 0.5f);
    ASSERT_FALSE(decoded) << index;
    EXPECT_NE(decoded.error().find("输出格式错误"), std::string::npos) << decoded.error();
  }
}

ScrfdCandidate box(float x1, float y1, float x2, float y2, float score) { return {x1, y1, x2, y2, {}, score}; }

TEST(SuppressScrfdCandidates, InclusivePixelSizes) {
  // Inclusive: 10 × 4.5 = 45 of 100 + 45 − 45 → 0.45, suppressed (exclusive sizes would give 0.39).
  EXPECT_EQ(suppress_scrfd_candidates({box(0, 0, 9, 9, 0.9f), box(0, 0, 9, 3.5f, 0.8f)}).size(), 1u);
  // Exactly 0.4 is kept: 10 × 4 = 40 of 100 + 40 − 40.
  EXPECT_EQ(suppress_scrfd_candidates({box(0, 0, 9, 9, 0.9f), box(0, 0, 9, 3, 0.8f)}).size(), 2u);
  const auto kept = suppress_scrfd_candidates(
      {box(0, 0, 9, 9, 0.9f), box(100, 0, 109, 9, 0.85f), box(1, 1, 10, 10, 0.8f), box(101, 0, 110, 9, 0.7f)});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_FLOAT_EQ(kept[0].score, 0.9f);
  EXPECT_FLOAT_EQ(kept[1].score, 0.85f);
}

TEST(ScrfdToPhoto, MapsThroughPaddingAndScaleAndClamps) {
  const LetterboxGeometry g{0.5f, 640, 480, 0, 80};
  ScrfdCandidate inside = box(10, 90, 50, 130, 0.9f);
  inside.points = {FacePoint{20, 100}, FacePoint{40, 100}, FacePoint{30, 110}, FacePoint{22, 120}, FacePoint{38, 120}};
  const auto faces = scrfd_to_photo(
      std::vector{inside, box(600, 70, 700, 600, 0.8f), box(700, 100, 720, 120, 0.7f), box(NAN, 100, 10, 120, 0.6f)},
      g, 1280, 960);
  ASSERT_EQ(faces.size(), 4u);
  EXPECT_EQ(faces[0].box, (FaceBox{20, 20, 80, 80}));
  EXPECT_FLOAT_EQ(faces[0].score, 0.9f);
  ASSERT_TRUE(faces[0].landmarks);
  EXPECT_EQ(faces[0].landmarks->left_eye, (FacePoint{40, 40}));
  EXPECT_EQ(faces[0].landmarks->right_mouth, (FacePoint{76, 80}));
  EXPECT_FALSE(faces[0].landmarks->points);
  EXPECT_FALSE(faces[0].parsing || faces[0].pitch_deg || faces[0].yaw_deg || faces[0].roll_deg);
  EXPECT_EQ(faces[1].box, (FaceBox{1200, 0, 80, 960}));
  EXPECT_EQ(faces[2].box, (FaceBox{1280, 40, 0, 40}));
  EXPECT_EQ(faces[3].box, (FaceBox{0, 40, 20, 40}));
}

}  // namespace
}  // namespace engine::testing
