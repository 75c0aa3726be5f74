// The blur decisions on given measures: thresholds, the blurred rule, the centre veto and its texts, the
// skip rule for clear faces, the size gate, the order of faces and their regions.
#include <gtest/gtest.h>

#include <vector>

#include "smart_pick/blur_rules.h"
#include "smart_pick/face_detections.h"

namespace engine {
namespace {

using testing::face;

// Builds a measure in which just the two values the rules below depend on vary. The braces fill
// the fields by position, so reordering SharpnessMeasure would change their meaning.
SharpnessMeasure measure(float fused_score, float lap1) { return {std::nullopt, fused_score, lap1, 0, 2}; }

// Settings above 2 act as 2, while 0xFFFFFFFF acts as 0, as -1 would in a signed range cut to
// 0..2. The floor is a quarter of the threshold: 120 / 4 = 30.
TEST(BlurRules, ThresholdsBySensitivity) {
  const struct {
    uint32_t sensitivity;
    float th_lap, floor;
  } cases[] = {{0, 82.0f, 20.5f}, {1, 120.0f, 30.0f}, {2, 175.0f, 43.75f}, {0xFFFFFFFF, 82.0f, 20.5f}, {7, 175.0f, 43.75f}};
  for (const auto& c : cases) {
    EXPECT_EQ(blur_lap_threshold(c.sensitivity), c.th_lap) << c.sensitivity;
    EXPECT_EQ(laplacian_floor(c.th_lap), c.floor) << c.sensitivity;
  }
  // A zero threshold still gives a floor above 0, here 0.001 / 4, so a Laplacian of 0 stays below
  // it.
  EXPECT_EQ(laplacian_floor(0.0f), 0.00025f);
}

// The floor is 30 throughout. Below 0.88 the fused score decides alone; from 0.88 up to 1.25 the
// Laplacian decides, 29.9 being blurred and 30.0 not; from 1.25 on even a Laplacian of 0 is clear.
// Both limits belong to the clearer side.
TEST(BlurRules, BlurredBelow088OrBelow125WithALowLaplacian) {
  const struct {
    float fused, lap1;
    bool blurred;
  } cases[] = {{0.87f, 100, true}, {0.88f, 100, false}, {0.90f, 29.9f, true}, {0.90f, 30.0f, false},
               {1.24f, 0, true},   {1.25f, 0, false},   {0.0f, 0, true}};
  for (const auto& c : cases) EXPECT_EQ(counts_as_blurred(measure(c.fused, c.lap1), 30.0f), c.blurred) << c.fused << " " << c.lap1;
}

TEST(BlurRules, CentreVetoAndVerdictTexts) {
  const struct {
    const char* name;
    SharpnessMeasure region;
    std::optional<float> centre;
    FaceBlurJudgement expected;
  } cases[] = {
      {"only the Laplacian floor failed", measure(0.90f, 20), std::nullopt, {true, "糊(主lap)", ""}},
      {"a sharp centre vetoes it", measure(0.90f, 20), 0.85f,
       {false, "清晰(中心否决)", " 中心否决(score=0.850 full=0.900)"}},
      {"centre 0.75 over region 0.60 vetoes", measure(0.60f, 100), 0.75f,
       {false, "清晰(中心否决)", " 中心否决(score=0.750 full=0.600)"}},
      {"centre 0.65 stays blurred", measure(0.60f, 100), 0.65f, {true, "糊(融合)", " 中心亦糊(score=0.650)"}},
      {"centre not 0.1 above the region", measure(0.70f, 100), 0.79f, {true, "糊(融合)", " 中心亦糊(score=0.790)"}},
      {"centre at 0.8 vetoes", measure(0.75f, 100), 0.8f, {false, "清晰(中心否决)", " 中心否决(score=0.800 full=0.750)"}},
      {"both measures failed", measure(0.5f, 10), 0.2f, {true, "糊(融合+主lap)", " 中心亦糊(score=0.200)"}},
      {"sharp region", measure(1.3f, 0), std::nullopt, {false, "清晰", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(judge_face_blur(c.region, c.centre, 30.0f), c.expected) << c.name;
}

// The result is the highest confidence in the list, or nothing when even that one misses the
// bound. A bound of 0 is raised to 0.01, so a face at 0.005 alone does not count as clear.
TEST(BlurRules, ClearFaceBoundAndHighestConfidence) {
  const std::vector<bridge::FaceDetection> faces{face(0, 0, 10, 10, 0.3f), face(0, 0, 10, 10, 0.5f),
                                                 face(0, 0, 10, 10, 0.45f)};
  EXPECT_EQ(clear_face_confidence(faces, 0.5f), 0.5f) << "a confidence equal to the bound counts";
  EXPECT_EQ(clear_face_confidence(faces, 0.51f), std::nullopt);
  EXPECT_EQ(clear_face_confidence(faces, 0.4f), 0.5f);
  EXPECT_EQ(clear_face_bound(0.0f), 0.01f);
  const std::vector<bridge::FaceDetection> faint{face(0, 0, 1, 1, 0.005f), face(0, 0, 1, 1, 0.01f)};
  // The span holds just the 0.005 face; the next line adds the one at 0.01, which meets the raised
  // bound exactly.
  EXPECT_EQ(clear_face_confidence(std::span(faint).first(1), 0.0f), std::nullopt);
  EXPECT_EQ(clear_face_confidence(faint, 0.0f), 0.01f);
}

// The gate is the largest area divided by twice the number of faces: 10,000 / (2 * 2) = 2,500.
TEST(BlurRules, SizeGateAndLargestFirstOrder) {
  const std::vector<bridge::FaceDetection> two{face(0, 0, 100, 100), face(0, 0, 40, 50)};
  EXPECT_EQ(face_size_gate(two), 2500.0f);
  EXPECT_LT(face_area(two[1]), face_size_gate(two)) << "2,000 is below 10,000 / 4";

  const std::vector<bridge::FaceDetection> empty_box{face(5, 5, 0, 0)};
  // The gate stays above 0 even when the largest area is 0. Otherwise an empty box would compare 0
  // < 0 and pass.
  EXPECT_EQ(face_size_gate(empty_box), 0.0000005f);
  EXPECT_LT(face_area(empty_box[0]), face_size_gate(empty_box));

  // The areas are 100, 100, 900, 100 and 1. The result lists indices into this vector, so a face
  // keeps its number from the detector's list.
  const std::vector<bridge::FaceDetection> mixed{face(0, 0, 10, 10), face(0, 0, 20, 5), face(0, 0, 30, 30),
                                                 face(0, 0, 5, 20), face(0, 0, 1, 1)};
  EXPECT_EQ(faces_largest_first(mixed), (std::vector<size_t>{2, 0, 1, 3, 4})) << "equal areas keep list order";
}

// Each side moves out by 0.32 of the box's own width or height. For {10, 20, 50, 40}, x runs from
// -6, cut to 0, to 76, and y from 7.2 to 72.8, rounded outwards to 7 and 73, which gives a height
// of 66. Boxes wholly outside the photo end with width and height 0, not negative.
TEST(BlurRules, RegionGrowsBy32PercentAndStopsAtTheEdges) {
  const struct {
    bridge::FaceBox box;
    PixelRegion expected;
  } cases[] = {
      {{100, 100, 100, 100}, {68, 68, 164, 164}},
      {{10, 20, 50, 40}, {0, 7, 76, 66}},               // cut at 0 on the left
      {{360, 250, 50, 50}, {344, 234, 56, 66}},         // cut at 400 x 300
      {{100.5f, 100.5f, 10, 10}, {97, 97, 17, 17}},     // floor of 97.3, ceil of 113.7
      {{500, 400, 10, 10}, {496, 396, 0, 0}},           // outside the photo: nothing left
      {{-50, -50, 20, 20}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(face_blur_region(c.box, 400, 300), c.expected) << c.box.x << "," << c.box.y;
  }
}

}  // namespace
}  // namespace engine
