// The fixed rules of text recognition: detector sizes, photo reduction, the text filter, the batch JSON,
// the recognition queue's capacity and CTC decoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_recognition/ctc_decode.h"
#include "text_recognition/db_postprocess.h"
#include "text_recognition/ocr_batch.h"
#include "text_recognition/ocr_photo.h"
#include "text_recognition/ocr_scale.h"
#include "text_recognition/ocr_text_filter.h"
#include "text_recognition/rec_job_queue.h"

namespace engine {
namespace {

// An image size, its size after padding, and the size the detector is given.
struct ScaleCase {
  uint32_t width, height;
  uint32_t padded_width, padded_height;
  uint32_t detector_width, detector_height;
};

TEST(OcrScale, PaddedAndDetectorSizes) {
  // Padding adds 50 on each side, so 100x50 becomes 200x150. Detector sides are multiples of 32,
  // rounded down: 192x128. For 1600x1200, the padded 1700x1300 shrinks until the long side is
  // 1120; the short side would be about 856 and drops to 832.
  const std::vector<ScaleCase> cases = {
      {100, 50, 200, 150, 192, 128},
      {2048, 1536, 2148, 1636, 1120, 832},
      {1, 1, 101, 101, 96, 96},
      {1600, 1200, 1700, 1300, 1120, 832},
      {10, 3000, 110, 3100, 32, 1120},
  };
  for (const auto& c : cases) {
    const OcrScaleParam scale = ocr_scale_for(c.width, c.height);
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    EXPECT_EQ(scale.src_width, c.padded_width);
    EXPECT_EQ(scale.src_height, c.padded_height);
    EXPECT_EQ(scale.dst_width, c.detector_width);
    EXPECT_EQ(scale.dst_height, c.detector_height);
    // The ratios come from the rounded sizes and so differ by axis: 192 / 200 = 0.96 but 128 / 150
    // is about 0.85. One shared ratio would shift boxes on the way back.
    EXPECT_FLOAT_EQ(scale.ratio_width, static_cast<float>(c.detector_width) / static_cast<float>(c.padded_width));
    EXPECT_FLOAT_EQ(scale.ratio_height, static_cast<float>(c.detector_height) / static_cast<float>(c.padded_height));
  }
}

TEST(OcrScale, PaddingIsWhiteAroundTheImageAndPointsComeBackClamped) {
  const Rgb8Image image{2, 1, {1, 2, 3, 4, 5, 6}};
  const OcrImage padded = pad_for_ocr(image);
  ASSERT_EQ(padded.width, 102u);
  ASSERT_EQ(padded.height, 101u);
  // Reads the first channel only, so the two source pixels show up as 1 and 4.
  const auto at = [&](uint32_t x, uint32_t y) { return padded.pixels[(static_cast<size_t>(y) * padded.width + x) * 3]; };
  EXPECT_EQ(at(50, 50), 1);
  EXPECT_EQ(at(51, 50), 4);
  EXPECT_EQ(at(49, 50), 255);
  EXPECT_EQ(at(50, 51), 255);
  // 70 - 50 = 20, while 49 - 50 would be negative and becomes 0. No image size is passed, so only
  // the lower end is clamped.
  EXPECT_EQ(unpad_point({70, 49}), (OcrPoint{20, 0}));
  EXPECT_EQ(unpad_point({3, 150}), (OcrPoint{0, 100}));
}

TEST(OcrPhotoSize, OnlyPhotosAbove2800AreReducedTo2048) {
  // The limit itself is not reduced: 2800 stays, 2801 shrinks. The short side is scaled and cut to
  // a whole number, 10 * 2048 / 2801 = 7.3 giving 7, but never falls below 1, as 6000x1 shows.
  const std::vector<std::pair<OcrPhotoSize, OcrPhotoSize>> cases = {
      {{4000, 3000}, {2048, 1536}}, {{2800, 2000}, {2800, 2000}}, {{2801, 10}, {2048, 7}}, {{6000, 1}, {2048, 1}},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(ocr_photo_size(input.width, input.height), expected) << input.width << "x" << input.height;
  }
}

// Only text and text score vary; the box score is fixed, so it cannot explain a difference between
// cases.
OcrTextBlock block(std::string text, float score) {
  return OcrTextBlock{.box_points = {}, .box_score = 0.9f, .angle_index = 0, .angle_score = 0,
                      .text = std::move(text), .text_score = score};
}

struct FilterCase {
  std::string name;
  std::vector<OcrTextBlock> blocks;
  std::vector<std::string> kept;
};

TEST(OcrTextFilter, KeepsTextsByScoreAndDropsNoise) {
  // The score limit applies to single characters alone, and 0.35 itself passes. "王" takes three
  // bytes in UTF-8, so characters must be counted, not bytes. Kept texts come out by falling
  // score.
  const std::vector<FilterCase> cases = {
      {"single character below 0.35", {block("王", 0.34f)}, {}},
      {"single character at 0.35", {block("王", 0.35f)}, {"王"}},
      {"blank text whatever its score", {block(" \t\u3000", 0.99f)}, {}},
      {"surrounding spaces kept", {block("  王五  ", 0.8f)}, {"  王五  "}},
      {"ties keep detector order", {block("a1", 0.9f), block("b", 0.95f), block("a2", 0.9f)}, {"b", "a1", "a2"}},
      {"two characters below 0.35 kept", {block("王五", 0.1f)}, {"王五"}},
      {"no blocks", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(filter_ocr_texts(c.blocks, "/photo.jpg"), c.kept) << c.name;
  }
}

TEST(OcrTextFilter, StableOrderHoldsBeyondTwentyBlocks) {
  std::vector<OcrTextBlock> blocks;
  std::vector<std::string> expected_high, expected_low;
  // Thirty blocks with just two scores: every third is high. Standard library sorts often handle
  // short ranges by insertion, which keeps ties in order by luck, so a short list would not reveal
  // an unstable sort.
  for (int i = 0; i < 30; ++i) {
    const bool high = i % 3 == 0;
    blocks.push_back(block("t" + std::to_string(i), high ? 0.9f : 0.5f));
    (high ? expected_high : expected_low).push_back("t" + std::to_string(i));
  }
  expected_high.insert(expected_high.end(), expected_low.begin(), expected_low.end());
  EXPECT_EQ(filter_ocr_texts(blocks, "/p"), expected_high);
}

TEST(OcrBatchJson, CompactArraysOfStrings) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "[]"},
      {{"王五"}, "[\"王五\"]"},
      {{"a", "b c"}, "[\"a\",\"b c\"]"},
      {{"say \"hi\"\\", "tab\there"}, "[\"say \\\"hi\\\"\\\\\",\"tab\\there\"]"},
  };
  for (const auto& [texts, json] : cases) EXPECT_EQ(ocr_texts_json(texts), json);
}

TEST(RecJobQueue, CapacityFollowsTheRecognizerCount) {
  // Eight places per recogniser up to 64, but never fewer places than recognisers: 9 would give 72
  // and is held at 64, while 100 gives 100.
  const std::vector<std::pair<size_t, size_t>> cases = {{1, 8}, {2, 16}, {8, 64}, {9, 64}, {100, 100}};
  for (const auto& [recognizers, capacity] : cases) {
    EXPECT_EQ(rec_job_queue_capacity(recognizers), capacity) << recognizers;
    RecJobQueue<int> queue(rec_job_queue_capacity(recognizers), recognizers);
    // The loop tries one send beyond the capacity, so a queue that takes too many ends at capacity
    // + 1 and fails instead of looping on.
    size_t accepted = 0;
    while (accepted <= capacity && queue.try_send(static_cast<int>(accepted))) ++accepted;
    EXPECT_EQ(accepted, capacity) << recognizers;
  }
}

TEST(RecJobQueue, ASendFailsOnceEveryReceiverIsGone) {
  RecJobQueue<int> queue(1, 2);
  EXPECT_TRUE(queue.send(1));
  // One of two receivers is gone, so the queue still works. Only after the second drop must a send
  // return false.
  queue.drop_receiver();
  EXPECT_EQ(queue.receive(), 1);
  queue.drop_receiver();
  EXPECT_FALSE(queue.send(2));
  queue.close();
  // Nothing is left after the close, so the refused 2 was never queued.
  EXPECT_EQ(queue.receive(), std::nullopt);
}

TEST(CtcDecode, SkipsBlanksAndRepeatsAndAveragesKeptScores) {
  // The listing gives two characters; with the blank at index 0 and a space added at the end, that
  // makes the four classes.
  const CtcAlphabet alphabet = CtcAlphabet::from_listing("王\n五", 4);
  ASSERT_EQ(alphabet.class_count(), 4u);
  EXPECT_EQ(alphabet.character(3), " ");
  // Steps: 王 王 blank 王 五 space.
  const std::vector<float> probabilities = {
      0.1f, 0.8f, 0.05f, 0.05f,  //
      0.1f, 0.6f, 0.2f,  0.1f,   //
      0.9f, 0.05f, 0.05f, 0.0f,  //
      0.2f, 0.7f, 0.1f,  0.0f,   //
      0.1f, 0.1f, 0.7f,  0.1f,   //
      0.1f, 0.1f, 0.2f,  0.6f,
  };
  const OcrTextLine line = ctc_greedy_decode(probabilities, 6, alphabet);
  EXPECT_EQ(line.text, "王王五 ");
  // The kept steps are 0, 3, 4 and 5. Step 1 repeats step 0, so its 0.6 is left out of the
  // average; the blank at step 2 lets the second "王" count as a new character.
  EXPECT_FLOAT_EQ(line.score, (0.8f + 0.7f + 0.7f + 0.6f) / 4);
  EXPECT_EQ(ctc_greedy_decode(std::vector<float>(4, 0.0f), 1, alphabet).score, 0.0f);
}

TEST(DbPostprocess, BinarisesAboveLevel76AndFindsOneBoxPerRegion) {
  // The threshold becomes a byte level: 0.3 * 255 = 76.5, cut to 76. A value of 76.9 is also cut
  // to 76 and is not above it, while 77 is. Negative values must not wrap round to a high level.
  EXPECT_FALSE(is_text_pixel(76.9f / 255.0f, 0.3f));
  EXPECT_TRUE(is_text_pixel(77.0f / 255.0f, 0.3f));
  EXPECT_FALSE(is_text_pixel(-3.0f, 0.3f));

  // The map is half the source size on both axes, so box points have to come back doubled.
  const OcrScaleParam scale{.src_width = 128, .src_height = 64, .dst_width = 64, .dst_height = 32,
                            .ratio_width = 0.5f, .ratio_height = 0.5f};
  std::vector<float> map(64 * 32, 0.0f);
  for (uint32_t y = 10; y < 20; ++y) {
    for (uint32_t x = 8; x < 40; ++x) map[y * 64 + x] = 0.9f;
  }
  for (uint32_t y = 24; y < 26; ++y) map[y * 64 + 50] = 0.9f;  // too thin to be a box
  const auto boxes = boxes_from_probability_map(map, scale, DbSettings{});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NEAR(boxes[0].score, 0.9f, 0.01f);
  // The region, grown back, in source pixels: it encloses 16..80 × 20..40.
  EXPECT_LT(boxes[0].points[0].x, 16u);
  EXPECT_LT(boxes[0].points[0].y, 20u);
  // points[2] is the corner opposite points[0]. The last text column, 39, and row, 19, begin at 78
  // and 38 in the source, so the box must reach beyond both.
  EXPECT_GT(boxes[0].points[2].x, 78u);
  EXPECT_GT(boxes[0].points[2].y, 38u);

  std::vector<float> faint(map.size(), 0.0f);
  for (uint32_t y = 10; y < 20; ++y) {
    for (uint32_t x = 8; x < 40; ++x) faint[y * 64 + x] = 0.45f;  // text pixels, but a box score below 0.5
  }
  // 0.45 is level 114, well above 76, so the region is found and then dropped for its score.
  EXPECT_TRUE(boxes_from_probability_map(faint, scale, DbSettings{}).empty());
}

}  // namespace
}  // namespace engine
