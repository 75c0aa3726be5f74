// The pieces of the windowed search that need no model: the shift of a window's faces into the photo, which of
// a window's faces the search keeps when the detector states its smallest face, and the merge of all windows'
// faces with its diagnostics lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "face/detection/large_photo_windows.h"
#include "face/detection/window_face_screen.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

constexpr std::string_view kMergeTestLog = "vexilo_ai_native::face_cluster::merge_test";

// Leaves the key points unset, which the shift test uses for its face without landmarks.
DetectedFace scored_box(FaceBox box, float score) {
  DetectedFace f;
  f.box = box;
  f.score = score;
  return f;
}

TEST(ShiftFaceIntoPhoto, MovesBoxAndKeyPointsOnly) {
  DetectedFace face = scored_box({10, 20, 30, 40}, 0.7f);
  face.landmarks = FaceLandmark{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, std::vector<FacePoint>{{0, 0}}};
  // The window origin is added to positions only: 10 + 1536 = 1546 and 20 + 952 = 972, while
  // width, height and score stay as they were.
  shift_face_into_photo(face, 1536, 952);
  EXPECT_EQ(face.box, (FaceBox{1546, 972, 30, 40}));
  EXPECT_FLOAT_EQ(face.score, 0.7f);
  EXPECT_EQ(face.landmarks->left_eye, (FacePoint{1537, 954}));
  EXPECT_EQ(face.landmarks->right_mouth, (FacePoint{1545, 962}));
  EXPECT_EQ(face.landmarks->points, (std::vector<FacePoint>{{0, 0}})) << "the dense points are not the detector's";

  DetectedFace bare = scored_box({10, 20, 30, 40}, 0.7f);
  shift_face_into_photo(bare, 5, 6);
  EXPECT_EQ(bare.box, (FaceBox{15, 26, 30, 40}));
  // Shifting must not create key points for a face that had none.
  EXPECT_FALSE(bare.landmarks);
}

TEST(WindowFaceScreen, OnlyADetectorStatingItsSmallestFaceHasOne) {
  // Without a stated smallest face there is no size from which the whole pass can be relied on, so
  // no screen is made.
  EXPECT_FALSE(window_face_screen(8000, 6000, WindowGrid{1920, 1440}, 0.5f, std::nullopt));
  const auto screen = window_face_screen(8000, 6000, WindowGrid{1920, 1440}, 0.5f, 16.0f);
  ASSERT_TRUE(screen);
  EXPECT_FLOAT_EQ(screen->largest_window_face, 300.0f) << "16 × 1.5 × 8000 / 640";
  // The threshold 0.5 has logit 0; one logit more gives 1 / (1 + e^−1) ≈ 0.7311.
  EXPECT_NEAR(screen->window_threshold, 0.7311f, 1e-4f);
  // The overlap is the window's side less its step, 1920 − 1440.
  EXPECT_EQ(screen->overlap, 480u);
  const auto portrait = window_face_screen(3000, 4000, WindowGrid{1536, 1152}, 0.4f, 20.0f);
  ASSERT_TRUE(portrait);
  // 20 × 1.5 × 4000 / 640 = 187.5; using the width of 3000 would give about 140.6.
  EXPECT_FLOAT_EQ(portrait->largest_window_face, 187.5f) << "the long side counts";
  EXPECT_NEAR(portrait->window_threshold, 0.6444f, 1e-4f);
}

TEST(WindowFaceScreen, SurerThresholdMovesAlongTheLogisticCurve) {
  EXPECT_NEAR(surer_threshold(0.5f, 0.0f), 0.5f, 1e-6f);
  EXPECT_NEAR(surer_threshold(0.5f, 1.0f), 0.7311f, 1e-4f);
  EXPECT_NEAR(surer_threshold(0.4f, 1.0f), 0.6444f, 1e-4f);
  // The logit is infinite at 0 and at 1. These bounds also catch a NaN there, since each
  // comparison with one is false.
  EXPECT_LT(surer_threshold(0.0f, 1.0f), 1e-5f) << "a threshold of 0 stays next to 0";
  EXPECT_LE(surer_threshold(1.0f, 1.0f), 1.0f);
  EXPECT_GT(surer_threshold(1.0f, 1.0f), 0.9999f);
}

TEST(WindowFaceScreen, SizeScoreAndWindowEdgesDecideWhatAWindowKeeps) {
  // 8000 × 6000 in windows of 1920 every 1440: faces below 300 pixels, scores above 0.731, overlaps of 480; a
  // box within 6 pixels (2 input pixels) of an edge touches it.
  const WindowFaceScreen screen = *window_face_screen(8000, 6000, WindowGrid{1920, 1440}, 0.5f, 16.0f);
  // Windows overlapping by 120 pixels only: no neighbour holds a 200-pixel face whole.
  const WindowFaceScreen narrow = *window_face_screen(8000, 6000, WindowGrid{1920, 1800}, 0.5f, 16.0f);
  // Lies inside the photo on all four sides, so each of its edges can cut a face. The first
  // window's left and top edges and the last one's right and bottom edges (6080 + 1920 = 8000,
  // 4080 + 1920 = 6000) are the photo's own borders, where there is no neighbour to see more of
  // the face.
  const PhotoWindow inner{1440, 1440, 1920, 1920};
  const PhotoWindow first{0, 0, 1920, 1920};
  const PhotoWindow last{6080, 4080, 1920, 1920};
  using V = WindowFaceVerdict;
  // Boxes are in window pixels, so x 1720 with width 200 ends exactly on the right edge at 1920.
  // Size is judged before score: the 400-pixel face at 0.6 is left to the whole pass, not called
  // unsure. The size limit is strict on the longer side, 299 staying and 300 not. An edge face is
  // dropped only if it fits the overlap, since then a neighbour holds it whole; with an overlap of
  // 120, a 200-pixel face stays and a 100-pixel one goes.
  const struct {
    const char* name;
    const WindowFaceScreen* screen;
    PhotoWindow window;
    FaceBox box;
    float score;
    WindowFaceVerdict verdict;
  } cases[] = {
      {"small, sure, inside", &screen, inner, {800, 800, 200, 200}, 0.9f, V::kept},
      {"just below the whole pass's faces", &screen, inner, {800, 800, 299, 200}, 0.9f, V::kept},
      {"as large as the whole pass judges", &screen, inner, {800, 800, 200, 300}, 0.9f, V::left_to_whole_pass},
      {"large and unsure: the whole pass judges it", &screen, inner, {800, 800, 400, 400}, 0.6f, V::left_to_whole_pass},
      {"not surer by a logit", &screen, inner, {800, 800, 200, 200}, 0.73f, V::unsure},
      {"surer by a logit", &screen, inner, {800, 800, 200, 200}, 0.74f, V::kept},
      {"a score that is no number", &screen, inner, {800, 800, 200, 200}, std::nanf(""), V::unsure},
      {"on the left edge", &screen, inner, {0, 800, 200, 200}, 0.9f, V::cut_by_window_edge},
      {"within the margin of the left edge", &screen, inner, {5, 800, 200, 200}, 0.9f, V::cut_by_window_edge},
      {"clear of the left edge", &screen, inner, {10, 800, 200, 200}, 0.9f, V::kept},
      {"on the right edge", &screen, inner, {1720, 800, 200, 200}, 0.9f, V::cut_by_window_edge},
      {"on the top edge", &screen, inner, {800, 0, 200, 200}, 0.9f, V::cut_by_window_edge},
      {"on the bottom edge", &screen, inner, {800, 1720, 200, 200}, 0.9f, V::cut_by_window_edge},
      {"on the photo's left and top edges", &screen, first, {0, 0, 200, 200}, 0.9f, V::kept},
      {"first window's right edge", &screen, first, {1720, 0, 200, 200}, 0.9f, V::cut_by_window_edge},
      {"on the photo's right and bottom edges", &screen, last, {1720, 1720, 200, 200}, 0.9f, V::kept},
      {"last window's left edge", &screen, last, {0, 1720, 200, 200}, 0.9f, V::cut_by_window_edge},
      {"wider than the overlap: no neighbour holds it", &narrow, inner, {0, 800, 200, 200}, 0.9f, V::kept},
      {"fits the narrow overlap", &narrow, inner, {0, 800, 100, 100}, 0.9f, V::cut_by_window_edge},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(screen_window_face(*c.screen, c.window, scored_box(c.box, c.score)), c.verdict) << c.name;
  }
}

// The twins have an IoU of 38000 / 42000, about 0.9, so suppression alone removes one. The box
// inside the larger one has 10000 / 160000, about 0.06, and passes suppression; the nested step
// then removes it despite its higher score. The three counts in the line show which step took a
// face away.
TEST(MergeWindowFaces, SuppressionThenNestedRemovalWithTheirLines) {
  const struct {
    const char* name;
    std::vector<DetectedFace> faces;
    size_t kept;
    std::string merge_line;
    bool nested_line;
  } cases[] = {
      {"overlapping twins: suppression",
       {scored_box({100, 100, 200, 200}, 0.9f), scored_box({110, 100, 200, 200}, 0.8f)},
       1,
       "[large_face_diag] tiled_detect image=6001x3000 raw=2 nms_to=1 nested_to=1 (iou=0.4)",
       false},
      {"a box inside a larger one: nested removal",
       {scored_box({100, 100, 400, 400}, 0.9f), scored_box({200, 200, 100, 100}, 0.95f)},
       1,
       "[large_face_diag] tiled_detect image=6001x3000 raw=2 nms_to=2 nested_to=1 (iou=0.4)",
       true},
      {"apart: both stay",
       {scored_box({0, 0, 100, 100}, 0.9f), scored_box({3000, 0, 100, 100}, 0.8f)},
       2,
       "[large_face_diag] tiled_detect image=6001x3000 raw=2 nms_to=2 nested_to=2 (iou=0.4)",
       false},
      {"nothing", {}, 0, "[large_face_diag] tiled_detect image=6001x3000 raw=0 nms_to=0 nested_to=0 (iou=0.4)", false},
  };
  for (const auto& c : cases) {
    // A fresh capture per row, so that the expected count of one line is not disturbed by the rows
    // before it.
    LogCapture log;
    const auto kept = merge_window_faces(c.faces, 6001, 3000, kMergeTestLog);
    EXPECT_EQ(kept.size(), c.kept) << c.name;
    EXPECT_EQ(log.lines_containing(c.merge_line).size(), 1u) << c.name;
    EXPECT_EQ(log.lines_containing(fmt::format("超大图分块检测完成: 合并后 {} 张人脸", c.kept)).size(), 1u) << c.name;
    // The text holds the counts of the nested row, the only one where that step removes a face;
    // the other rows check that this line is absent.
    EXPECT_EQ(contains(log, "[large_face_diag] nested_suppress removed=1 (nms_to=2 -> kept=1)"), c.nested_line)
        << c.name;
  }
}

}  // namespace
}  // namespace engine::testing
