// The second look at a whole-pass face: the square it is looked at again in, the score taken from the square and
// its mirror image, and which window faces go with a dropped face.
#include <gtest/gtest.h>

#include <vector>

#include "face/detection/whole_pass_confirmation.h"

namespace engine::testing {
namespace {

// Only the box and the score are set, the two values the cases below vary; the rest of the face
// keeps its defaults.
DetectedFace scored(FaceBox box, float score) {
  DetectedFace face;
  face.box = box;
  face.score = score;
  return face;
}

TEST(WholePassSecondLook, TheSquareHoldsTheFaceAtItsShareInsideThePhoto) {
  const struct {
    const char* name;
    uint32_t w, h;
    FaceBox box;
    SquareRegion square;
  } cases[] = {
      {"90 wide: side 200 about the centre", 1000, 1000, {400, 400, 90, 60}, {345, 330, 200}},
      {"the long side counts", 1000, 1000, {400, 400, 45, 90}, {323, 345, 200}},
      {"pushed in at the top left", 1000, 1000, {10, 20, 90, 90}, {0, 0, 200}},
      {"pushed in at the bottom right", 1000, 800, {950, 760, 45, 36}, {900, 700, 100}},
      {"no larger than the shorter side", 7296, 4853, {1800, 600, 3583, 3583}, {1165, 0, 4853}},
      {"a photo narrower than the square", 300, 2000, {100, 900, 180, 180}, {0, 840, 300}},
      {"an empty photo", 0, 0, {0, 0, 10, 10}, {0, 0, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(second_look_square(c.w, c.h, c.box), c.square) << c.name;
}

// Each list gives the highest score among the detections that overlap the face's place in that
// image enough, or 0, and the two are averaged: (0.9 + 0.7) / 2 = 0.8. The box 80 wide shares
// 24000 of 90000 pixels, about 0.27, so its 0.99 is passed over and 0.7 / 2 = 0.35 remains.
TEST(WholePassSecondLook, TheScoreIsTheMeanOfTheBestDetectionsOnTheFaceAndOnItsMirrorImage) {
  // The mirrored left edge is 1024 − 100 − 300 = 624.
  const FaceBox face{100, 200, 300, 300};  // in a square 1024 wide; its mirror image lies at x 624
  const DetectedFace on_face = scored({110, 210, 290, 300}, 0.9f);
  const DetectedFace on_mirror = scored({630, 200, 300, 300}, 0.7f);
  const struct {
    const char* name;
    std::vector<DetectedFace> in_square;
    std::vector<DetectedFace> in_mirror;
    float score;
  } cases[] = {
      {"found in both", {on_face}, {on_mirror}, 0.8f},
      {"the surest of several on it", {scored(face, 0.6f), on_face}, {on_mirror, scored({624, 200, 300, 300}, 0.5f)},
       0.8f},
      {"missing in the mirror counts 0", {on_face}, {}, 0.45f},
      {"a detection of the mirror image at the face's own place is not on its mirror image", {on_face},
       {scored(face, 0.95f)}, 0.45f},
      {"an overlap under 0.3 is another detection", {scored({100, 200, 80, 300}, 0.99f)}, {on_mirror}, 0.35f},
      {"nothing found", {}, {}, 0.0f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(second_look_score(face, c.in_square, c.in_mirror, 1024), c.score) << c.name;
  }
}

TEST(WholePassSecondLook, AWindowFaceGoesWithADroppedFaceOnlyWhereTheSearchWouldMergeThem) {
  // The confirmed faces come first and the dropped boxes second; a match with a confirmed face
  // drops nothing.
  const WholePassCheck check{{scored({0, 0, 100, 100}, 0.9f)}, {{1000, 1000, 200, 200}}};
  const struct {
    const char* name;
    FaceBox window_face;
    bool dropped;
  } cases[] = {
      {"the dropped face seen again", {1010, 990, 210, 200}, true},
      {"half of it (overlap 0.5)", {1000, 1000, 100, 200}, true},
      {"a face inside it (overlap 0.25)", {1050, 1050, 100, 100}, false},
      {"beside it", {1300, 1000, 200, 200}, false},
      {"on a confirmed face", {0, 0, 100, 100}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(check.drops(c.window_face), c.dropped) << c.name;
}

}  // namespace
}  // namespace engine::testing
