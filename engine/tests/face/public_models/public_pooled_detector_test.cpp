// The pooled single-thread detector sessions run the public detector's pooled form: looking at a whole input they
// answer as the loaded detector does, and looking at the square cut about a found face (the second looks) they
// run its square look, which finds every face of more than a tenth of the square as the whole detector does and
// skips the tiles, where the small faces are found. Real faces of the large class photos and their mirrors.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "face/detection/detector_session_pool.h"
#include "face/detection/face_context_square.h"
#include "face/detection/face_detection.h"
#include "face/detection/letterboxed_input.h"
#include "face/detection/mirror_averaged_faces.h"
#include "face/public_models/class_photos.h"
#include "face/public_models/public_face_models.h"
#include "image/resample.h"

namespace engine::testing::pooled_detector {
namespace {

constexpr float kThreshold = 0.5f;
// The tiles keep faces of at most 64 of the 640 input's pixels; a square's faces are in its 1024 pixels.
constexpr float kTileFaceLimit = 64.0f * 1024.0f / 640.0f;
// Faces this much wider than the tiles' limit are surely the whole view's.
constexpr float kSurelyWholeView = 1.1f * kTileFaceLimit;
constexpr std::string_view kLog = "vexilo_ai_native::tests";

bool same_face(const DetectedFace& a, const DetectedFace& b) {
  const auto near = [](float u, float v) { return std::abs(u - v) <= 1.0f; };
  return near(a.box.x, b.box.x) && near(a.box.y, b.box.y) && near(a.box.width, b.box.width) &&
         near(a.box.height, b.box.height) && std::abs(a.score - b.score) <= 1e-6f;
}

bool holds(const std::vector<DetectedFace>& faces, const DetectedFace& face) {
  return std::ranges::any_of(faces, [&](const DetectedFace& f) { return same_face(f, face); });
}

DetectorSessionPool one_pooled_session() {
  DetectorSessionPool pool = open_detector_session_pool(1, kLog);
  if (pool.size() != 1) ADD_FAILURE() << "no pooled detector session could be opened";
  return pool;
}

TEST(PublicPooledDetector, ASquareLookFindsTheFacesOfMoreThanATenthOfTheSquareAsTheWholeDetectorDoes) {
  const auto detector = public_model<ModelKind::face_detection>("face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx");
  ASSERT_TRUE(detector);
  const DetectorSessionPool pool = one_pooled_session();
  ASSERT_FALSE(pool.empty());
  const SlotModel& pooled = *pool.front();
  const Portraits portraits;
  const GroupShot photo = class_photo(sized_portraits(portraits), 6000, 4000).whole;
  ASSERT_GE(photo.faces.size(), 12u);
  size_t compared = 0;
  // Every third placed face, and each square also mirrored.
  for (size_t i = 0; i < photo.faces.size(); i += 3) {
    DetectedFace placed;
    placed.box = photo.faces[i];
    const auto square = crop_face_context_square(photo.image, placed);
    ASSERT_TRUE(square) << square.error().text();
    const auto input = letterbox_as_rgba_f32(square->image);
    ASSERT_TRUE(input);
    for (const bool mirrored : {false, true}) {
      const LetterboxedInput looked_at = mirrored ? mirrored_letterboxed_input(*input) : *input;
      const std::string where = fmt::format("face {}{}", i, mirrored ? " mirrored" : "");
      const auto loaded = detect_in_letterboxed(*detector, looked_at, kThreshold);
      const auto whole = detect_in_letterboxed(pooled, looked_at, kThreshold);
      const auto in_square = detect_in_face_square(pooled, looked_at, kThreshold);
      ASSERT_TRUE(loaded && whole && in_square) << where;
      // A whole look of the pooled form is the loaded detector's run.
      ASSERT_EQ(whole->size(), loaded->size()) << where << boxes_of(*whole) << " against" << boxes_of(*loaded);
      for (const DetectedFace& face : *loaded) EXPECT_TRUE(holds(*whole, face)) << where << boxes_of({face});
      for (const DetectedFace& face : *in_square) {
        EXPECT_TRUE(holds(*loaded, face)) << where << ": the square look's" << boxes_of({face}) << " is not among"
                                          << boxes_of(*loaded);
      }
      for (const DetectedFace& face : *loaded) {
        if (face.box.width <= kSurelyWholeView) continue;
        EXPECT_TRUE(holds(*in_square, face)) << where << ": the square look misses" << boxes_of({face});
        ++compared;
      }
    }
  }
  // The placed faces themselves are found in their squares: the comparison is not one of empty lists.
  EXPECT_GE(compared, 8u);
}

TEST(PublicPooledDetector, ASquareLookLeavesTheFacesOnlyTheTilesFindWhichOnlyThePooledFormSkips) {
  const auto detector = public_model<ModelKind::face_detection>("face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx");
  ASSERT_TRUE(detector);
  const DetectorSessionPool pool = one_pooled_session();
  ASSERT_FALSE(pool.empty());
  const Portraits portraits;
  // Panels of three people shrunk to 640 wide: their faces are 20 to 50 of the input's pixels, where the tiles
  // find faces the whole view misses.
  size_t left_to_tiles = 0;
  for (const GroupShot& panel : class_photo(sized_portraits(portraits), 6000, 4000).panels) {
    const Rgb8Image small = resize_rgb8(panel.image, 640, 427, ResampleFilter::Lanczos3);
    const auto input = letterbox_as_rgba_f32(small);
    ASSERT_TRUE(input);
    const auto whole = detect_in_letterboxed(*pool.front(), *input, kThreshold);
    ASSERT_TRUE(whole);
    struct Case {
      const char* session;
      const SlotModel* model;
      bool skips_tiles;
    };
    for (const Case& c : {Case{"the pooled form", pool.front().get(), true},
                          Case{"the loaded detector", detector.get(), false}}) {
      const auto in_square = detect_in_face_square(*c.model, *input, kThreshold);
      ASSERT_TRUE(in_square) << c.session;
      const auto missed = std::ranges::count_if(*whole, [&](const DetectedFace& f) { return !holds(*in_square, f); });
      if (c.skips_tiles) {
        left_to_tiles += static_cast<size_t>(missed);
      } else {
        EXPECT_EQ(missed, 0) << c.session << boxes_of(*in_square) << " against" << boxes_of(*whole);
        EXPECT_EQ(in_square->size(), whole->size()) << c.session;
      }
    }
  }
  // The square look does skip the tiles: some faces of the panels are found only there.
  EXPECT_GT(left_to_tiles, 0u);
}

}  // namespace
}  // namespace engine::testing::pooled_detector
