// The pieces of the windowed search that need no model: the shift of a window's faces into the photo and
// the merge of all windows' faces with its diagnostics lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "face/detection/large_photo_windows.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

constexpr std::string_view kMergeTestLog = "vexilo_ai_native::face_cluster::merge_test";

DetectedFace scored_box(FaceBox box, float score) {
  DetectedFace f;
  f.box = box;
  f.score = score;
  return f;
}

TEST(ShiftFaceIntoPhoto, MovesBoxAndKeyPointsOnly) {
  DetectedFace face = scored_box({10, 20, 30, 40}, 0.7f);
  face.landmarks = FaceLandmark{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, std::vector<FacePoint>{{0, 0}}};
  shift_face_into_photo(face, 1536, 952);
  EXPECT_EQ(face.box, (FaceBox{1546, 972, 30, 40}));
  EXPECT_FLOAT_EQ(face.score, 0.7f);
  EXPECT_EQ(face.landmarks->left_eye, (FacePoint{1537, 954}));
  EXPECT_EQ(face.landmarks->right_mouth, (FacePoint{1545, 962}));
  EXPECT_EQ(face.landmarks->points, (std::vector<FacePoint>{{0, 0}})) << "the dense points are not the detector's";

  DetectedFace bare = scored_box({10, 20, 30, 40}, 0.7f);
  shift_face_into_photo(bare, 5, 6);
  EXPECT_EQ(bare.box, (FaceBox{15, 26, 30, 40}));
  EXPECT_FALSE(bare.landmarks);
}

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
    LogCapture log;
    const auto kept = merge_window_faces(c.faces, 6001, 3000, kMergeTestLog);
    EXPECT_EQ(kept.size(), c.kept) << c.name;
    EXPECT_EQ(log.lines_containing(c.merge_line).size(), 1u) << c.name;
    EXPECT_EQ(log.lines_containing(fmt::format("超大图分块检测完成: 合并后 {} 张人脸", c.kept)).size(), 1u) << c.name;
    EXPECT_EQ(contains(log, "[large_face_diag] nested_suppress removed=1 (nms_to=2 -> kept=1)"), c.nested_line)
        << c.name;
  }
}

}  // namespace
}  // namespace engine::testing
