// Which re-detection replaces a face inside its context square, and the mapping back to photo pixels.
#include <gtest/gtest.h>

#include <vector>

#include "face/preprocess/face_refine.h"

namespace engine::testing {
namespace {

DetectedFace refine_candidate(float x, float y, float w, float h, float score) {
  DetectedFace f;
  f.box = {x, y, w, h};
  f.score = score;
  return f;
}

TEST(PreprocessRefine, AcceptanceDependsOnTheCandidateCount) {
  const FaceBox reference{0, 0, 100, 100};
  // IoU with the reference: a 100 × 30 box inside it has 0.3, a 100 × 50 box 0.5, the reference 1.
  const DetectedFace iou03 = refine_candidate(0, 0, 100, 30, 0.9f);
  const DetectedFace iou05 = refine_candidate(0, 0, 100, 50, 0.9f);
  struct Case {
    std::vector<DetectedFace> candidates;
    // Signed, because -1 stands for no candidate chosen.
    std::ptrdiff_t chosen;
    float best_iou;
  };
  // A lone candidate is taken even at IoU 0.3, but of two candidates at 0.3 and 0.5 neither is.
  // IoU 0.6 is enough among several. In the last case 0.8 * 0.9 = 0.72 beats 1.0 * 0.5, yet
  // best_iou is 1.0: it is the highest IoU of the list, not that of the chosen candidate, and it
  // is reported even when nothing is chosen.
  const std::vector<Case> cases{
      {{}, -1, 0.0f},
      {{iou03}, 0, 0.3f},
      {{iou03, iou05}, -1, 0.5f},
      {{iou03, refine_candidate(0, 0, 100, 60, 0.5f)}, 1, 0.6f},
      // Equal IoU × score: the later one; a strictly larger product stays.
      {{refine_candidate(0, 0, 100, 100, 0.6f), refine_candidate(0, 0, 100, 100, 0.6f)}, 1, 1.0f},
      {{refine_candidate(0, 0, 100, 100, 0.7f), refine_candidate(0, 0, 100, 100, 0.6f)}, 0, 1.0f},
      {{refine_candidate(0, 0, 100, 80, 0.9f), refine_candidate(0, 0, 100, 100, 0.5f)}, 0, 1.0f},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto choice = choose_roi_candidate(cases[i].candidates, reference);
    EXPECT_EQ(choice.index, cases[i].chosen) << "case " << i;
    EXPECT_NEAR(choice.best_iou, cases[i].best_iou, 1e-6f) << "case " << i;
  }
}

// The scale is 512 / 1024 = 0.5. Positions are scaled and then shifted by the crop's corner: box x
// = 200 * 0.5 + 100 = 200 and y = 400 * 0.5 + 50 = 250. Width and height are only scaled, to 50
// and 30. Halving is exact in floats, so the boxes and points can be compared with ==.
TEST(PreprocessRefine, RoiFaceMapsBackWithSideOver1024) {
  FaceRoiCrop roi;
  roi.left = 100;
  roi.top = 50;
  roi.side = 512;
  DetectedFace f = refine_candidate(200, 400, 100, 60, 0.7f);
  f.landmarks = FaceLandmark{{10, 20}, {30, 40}, {50, 60}, {70, 80}, {90, 100}, std::vector<FacePoint>{{2, 4}}};
  f.yaw_deg = 3.0f;
  // Set so that the last check means something: the parsing data must be dropped, while score and
  // yaw, which don't depend on scale, carry over.
  f.parsing = bridge::FaceParsingData{};
  const DetectedFace photo = face_from_roi_1024(f, roi);
  EXPECT_EQ(photo.box, (FaceBox{200, 250, 50, 30}));
  EXPECT_EQ(photo.landmarks->left_eye, (FacePoint{105, 60}));
  EXPECT_EQ(photo.landmarks->right_mouth, (FacePoint{145, 100}));
  EXPECT_EQ(photo.landmarks->points->front(), (FacePoint{101, 52}));
  EXPECT_FLOAT_EQ(photo.score, 0.7f);
  EXPECT_EQ(photo.yaw_deg, 3.0f);
  EXPECT_FALSE(photo.parsing);
}

}  // namespace
}  // namespace engine::testing
