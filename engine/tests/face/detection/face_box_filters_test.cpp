// Window origins, score order, suppression and nested de-duplication on hand-made boxes.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "face/detection/face_box_filters.h"
#include "face/detection/face_detection.h"

namespace engine::testing {
namespace {

// The yaw field carries a tag so that tests can tell which record survived.
DetectedFace face(FaceBox box, float score, float tag) {
  DetectedFace f;
  f.box = box;
  f.score = score;
  f.yaw_deg = tag;
  return f;
}

// Dereferences yaw_deg without a check, so it takes only faces that carry a tag, as those built by
// face() do. The result follows the order of the faces, which lets one comparison check both who
// survived and in what order.
std::vector<float> tags(const std::vector<DetectedFace>& faces) {
  std::vector<float> out;
  for (const auto& f : faces) out.push_back(*f.yaw_deg);
  return out;
}

// The one-argument form uses windows of 2048 every 1536. For 5000 the third regular window would
// start at 3072 and end at 5120, past the photo, so it is pulled back to 5000 − 2048 = 2952. A
// length of 3584 = 1536 + 2048 ends flush with two windows, while one pixel more adds a third at
// 1537. A length of 0 still gives the single origin 0.
TEST(SlidingWindowStarts, OriginsForAxisLengths) {
  const struct {
    uint32_t length;
    std::vector<uint32_t> starts;
  } cases[] = {
      {0, {0}},
      {2048, {0}},
      {2049, {0, 1}},
      {3584, {0, 1536}},
      {3585, {0, 1536, 1537}},
      {5000, {0, 1536, 2952}},
      {6001, {0, 1536, 3072, 3953}},
      {8000, {0, 1536, 3072, 4608, 5952}},
      {1000, {0}},
      {3000, {0, 952}},
      {12000, {0, 1536, 3072, 4608, 6144, 7680, 9216, 9952}},
  };
  for (const auto& c : cases) EXPECT_EQ(sliding_window_starts(c.length), c.starts) << c.length;
}

// A grid is its side, then its step. With {1536, 1152} and 6000, the origin after 3456 would be
// 4608, whose window ends at 6144, so the last one becomes 6000 − 1536 = 4464. For 1920 the
// pulled-back origin 384 lies less than one step from the first.
TEST(SlidingWindowStarts, OtherGridsStepTheirWayAndEndFlush) {
  const struct {
    uint32_t length;
    WindowGrid grid;
    std::vector<uint32_t> starts;
  } cases[] = {
      {1536, {1536, 1152}, {0}},
      {1537, {1536, 1152}, {0, 1}},
      {1920, {1536, 1152}, {0, 384}},
      {6000, {1536, 1152}, {0, 1152, 2304, 3456, 4464}},
      {6000, {1920, 1440}, {0, 1440, 2880, 4080}},
      {2000, {640, 480}, {0, 480, 960, 1360}},
      {6000, {2048, 1536}, {0, 1536, 3072, 3952}},  // the default grid
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sliding_window_starts(c.length, c.grid), c.starts) << c.length << " by " << c.grid.side;
  }
}

TEST(DropFacesBelowMinSide, TheLongerSideDecidesAndOrderStays) {
  // A side that is not a number must not decide while the other side is usable: {nan, 50} stays by
  // its 50 and {nan, 40} goes by its 40. With both sides NaN nothing reaches the limit, so the
  // face goes.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<DetectedFace> faces = {
      face({0, 0, 47.9f, 60}, 0.9f, 1),  // kept by its height
      face({0, 0, 47, 47}, 0.9f, 2),
      face({0, 0, 48, 10}, 0.9f, 3),     // exactly 48 stays
      face({0, 0, nan, 50}, 0.9f, 4),    // judged by its height
      face({0, 0, nan, 40}, 0.9f, 5),
      face({0, 0, nan, nan}, 0.9f, 6),
      face({0, 0, 47.99f, 47.99f}, 0.9f, 7),
  };
  // Filters the vector in place. The longer sides of the survivors are 60, 48 and 50.
  drop_faces_below_min_side(faces);
  EXPECT_EQ(tags(faces), (std::vector<float>{1, 3, 4}));
}

TEST(FaceBoxGeometry, AreaIntersectionAndIou) {
  // A negative or NaN side counts as no area; otherwise either could reach the IoU division and
  // turn comparisons with a threshold false.
  EXPECT_FLOAT_EQ(face_box_area({0, 0, -3, 5}), 0.0f);
  EXPECT_FLOAT_EQ(face_box_area({0, 0, NAN, 5}), 0.0f);
  EXPECT_FLOAT_EQ(face_box_intersection({0, 0, 10, 10}, {5, 5, 10, 10}), 25.0f);
  // Boxes sharing only an edge overlap by zero width, hence no area.
  EXPECT_FLOAT_EQ(face_box_intersection({0, 0, 10, 10}, {10, 0, 10, 10}), 0.0f);
  // The smaller box lies wholly inside: 40 / (100 + 40 − 40) = 0.4.
  EXPECT_FLOAT_EQ(face_box_iou({0, 0, 10, 10}, {0, 0, 4, 10}), 0.4f);
  // The union is 0 here, so a plain division would give NaN, which this check would reject.
  EXPECT_FLOAT_EQ(face_box_iou({0, 0, 0, 0}, {0, 0, 0, 0}), 0.0f);
}

TEST(SortDetections, DescendingAndStableInBothSorts) {
  // The scores cycle through 0, 1, 2, so both lengths contain ties. With 5 faces the expected tag
  // order is 2, 1, 4, 0, 3.
  for (size_t count : {5u, 25u}) {
    std::vector<DetectedFace> faces;
    for (size_t i = 0; i < count; ++i) faces.push_back(face({}, static_cast<float>(i % 3), static_cast<float>(i)));
    sort_detections_by_score(faces);
    for (size_t i = 1; i < faces.size(); ++i) {
      ASSERT_GE(faces[i - 1].score, faces[i].score);
      // Tags were given in input order, so within a tie they must still rise; a falling pair means
      // that the sort is not stable.
      if (faces[i - 1].score == faces[i].score) {
        EXPECT_LT(*faces[i - 1].yaw_deg, *faces[i].yaw_deg);
      }
    }
  }
}

TEST(SortDetections, NanScoreNeverMovesPastAnItem) {
  // Comparisons with NaN are false, so the 0.9 cannot pass the NaN before it and stays behind the
  // lower 0.2. The outcome depends on which neighbours are compared, so the small sort is called
  // directly.
  std::vector<DetectedFace> faces{face({}, 0.2f, 0), face({}, NAN, 1), face({}, 0.9f, 2)};
  sort_detections_small(faces);
  EXPECT_EQ(tags(faces), (std::vector<float>{0, 1, 2}));
}

// A box is dropped only when its IoU with a kept one is strictly above 0.4: 40 / 100 keeps both,
// 41 / 100 drops one. Boxes without area have IoU 0 with everything and so survive, even with the
// top score.
TEST(NmsFaces, ThresholdTiesAndDegenerateBoxes) {
  const struct {
    const char* name;
    std::vector<DetectedFace> input;
    std::vector<float> kept;
  } cases[] = {
      {"empty", {}, {}},
      {"single", {face({1, 2, 3, 4}, 0.1f, 7)}, {7}},
      {"iou exactly 0.4 keeps both", {face({0, 0, 10, 10}, 0.9f, 0), face({0, 0, 4, 10}, 0.8f, 1)}, {0, 1}},
      {"iou 0.41 drops the lower score", {face({0, 0, 4.1f, 10}, 0.8f, 0), face({0, 0, 10, 10}, 0.9f, 1)}, {1}},
      {"equal scores drop the later", {face({0, 0, 10, 10}, 0.5f, 0), face({1, 0, 10, 10}, 0.5f, 1)}, {0}},
      {"zero width never conflicts", {face({0, 0, 10, 10}, 0.9f, 0), face({2, 2, 0, 5}, 0.8f, 1)}, {0, 1}},
      {"negative height never conflicts", {face({0, 0, 10, 10}, 0.9f, 0), face({0, 0, 10, -10}, 0.95f, 1)}, {1, 0}},
  };
  // The kept list comes back by falling score, not in input order, which is why the
  // negative-height row expects {1, 0}.
  for (const auto& c : cases) EXPECT_EQ(tags(nms_faces(c.input)), c.kept) << c.name;
}

// Input order stands for window order. The straddling pair overlaps by 19 × 19 = 361 of a union of
// 439, an IoU of about 0.82, so one box must go: the lower score, or on a tie the one from the
// later window.
TEST(MergeTileDetections, TouchingBoxesAndWindowTies) {
  const struct {
    const char* name;
    std::vector<DetectedFace> input;
    std::vector<float> kept;
  } cases[] = {
      {"touching boxes both kept", {face({0, 0, 10, 10}, 0.9f, 0), face({10, 0, 10, 10}, 0.9f, 1)}, {0, 1}},
      {"straddling face, equal scores: earlier window", {face({100, 0, 20, 20}, 0.7f, 0), face({101, 1, 20, 20}, 0.7f, 1)}, {0}},
      {"straddling face, higher score wins", {face({100, 0, 20, 20}, 0.7f, 0), face({101, 1, 20, 20}, 0.8f, 1)}, {1}},
      {"distinct faces sorted by score", {face({0, 0, 10, 10}, 0.3f, 0), face({50, 0, 10, 10}, 0.6f, 1)}, {1, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(tags(merge_tile_detections(c.input)), c.kept) << c.name;
}

TEST(FacesMatchNested, MatchTests) {
  const struct {
    const char* name;
    FaceBox candidate;
    FaceBox kept;
    bool match;
  } cases[] = {
      {"iou above 0.4", {0, 0, 10, 10}, {1, 0, 10, 10}, true},
      {"no common area", {0, 0, 10, 10}, {10, 0, 10, 10}, false},
      {"zero size", {2, 2, 0, 0}, {0, 0, 10, 10}, false},
      {"tiny smaller box", {0, 0, 1, 1}, {0, 0, 10, 10}, false},
      {"nested, cover 1", {40, 40, 20, 20}, {0, 0, 100, 100}, true},
      {"cover 0.6, centre in margin, ratio 4", {70, 0, 50, 50}, {0, 0, 100, 100}, true},
      {"cover 0.5 is too little", {75, 0, 50, 50}, {0, 0, 100, 100}, false},
      {"cover 0.6, ratio 1.3, centres far", {0, 0, 10, 10}, {4, 0, 13, 10}, false},
      {"cover 0.65, ratio 1.3, centres close", {0, 0, 10, 10}, {3.5f, -2.5f, 10, 13}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(faces_match_nested(c.candidate, c.kept), c.match) << c.name;
}

TEST(BoxCenterWithinMargin, BoundsAreInclusive) {
  // Unequal sides show that the margin is taken per axis, 8% of the outer box's own side: 8 pixels
  // in x, 4 in y.
  const FaceBox outer{0, 0, 100, 50};
  EXPECT_TRUE(box_center_within_margin({104, 0, 8, 8}, outer));    // centre x 108 = 100 + 8
  EXPECT_FALSE(box_center_within_margin({104.5f, 0, 8, 8}, outer));
  EXPECT_TRUE(box_center_within_margin({0, -8, 8, 8}, outer));     // centre y −4 ≥ −4
  EXPECT_FALSE(box_center_within_margin({0, -9, 8, 8}, outer));
}

// For clearly different sizes the larger box stays whatever the scores; for similar sizes the
// higher score does. In the last row tags 0 and 1 have an IoU of 0.25 and both stay at first. Tag
// 2 then replaces tag 0, and although it also overlaps tag 1 with an IoU of about 0.54, tag 1
// remains.
TEST(DedupNestedFaces, WhichBoxStaysAndWhere) {
  const struct {
    const char* name;
    std::vector<DetectedFace> input;
    std::vector<float> kept;
  } cases[] = {
      {"empty", {}, {}},
      {"nested box goes despite its higher score",
       {face({40, 40, 20, 20}, 0.9f, 0), face({0, 0, 100, 100}, 0.5f, 1)}, {1}},
      {"similar sizes: higher score stays",
       {face({500, 0, 10, 10}, 0.3f, 9), face({0, 0, 10, 10}, 0.9f, 0), face({0, 0, 10, 11}, 0.8f, 1)}, {9, 0}},
      {"similar sizes: tie goes to the later, in the earlier's place",
       {face({0, 0, 10, 10}, 0.9f, 0), face({500, 0, 10, 10}, 0.3f, 9), face({0, 0, 10, 11}, 0.9f, 1)}, {1, 9}},
      {"replacer is not compared again",
       {face({0, 0, 10, 10}, 0.9f, 0), face({6, 0, 10, 10}, 0.9f, 1), face({3, 0, 10, 10}, 0.95f, 2)}, {2, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(tags(dedup_nested_faces(c.input)), c.kept) << c.name;
}

}  // namespace
}  // namespace engine::testing
