// The diagnostics of large photos: file names in log lines, duplicate pair counts and the summary line.
#include <gtest/gtest.h>

#include "face/preprocess/face_diag_stats.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

TEST(PreprocessDiagnostics, FileNameAndDuplicatePairs) {
  EXPECT_EQ(file_name_for_log("/a/b/c.jpg"), "c.jpg");
  EXPECT_EQ(file_name_for_log("C:\\x\\y.png"), "y.png");
  EXPECT_EQ(file_name_for_log("plain.jpg"), "plain.jpg");
  EXPECT_EQ(file_name_for_log("dir/"), "");
  // IoU 0.5 counts once in both figures.
  EXPECT_EQ(count_duplicate_pairs({{0, 0, 100, 100}, {0, 0, 100, 50}}), (DuplicatePairCounts{1, 1}));
  // Inside a box of three times its area: IoU 0.33, cover 1: nested only.
  EXPECT_EQ(count_duplicate_pairs({{0, 0, 300, 100}, {100, 0, 100, 100}}), (DuplicatePairCounts{0, 1}));
  EXPECT_EQ(count_duplicate_pairs({{0, 0, 10, 10}, {50, 50, 10, 10}}), (DuplicatePairCounts{0, 0}));
}

TEST(PreprocessDiagnostics, SummaryPrintsZerosWhenNoFacePassed) {
  LogCapture log;
  FaceDiagStats stats(3);
  stats.quality_reject = 3;
  stats.roi_refine_fallback = 2;
  stats.samples = {"face#0 file=a.jpg roi_refine_fallback roi_dets=0 iou=0.00"};
  log_face_diag_summary(stats, "/d/a.jpg", 12000, 3000);
  EXPECT_TRUE(contains(log, 
      "[large_face_diag] SUMMARY path=/d/a.jpg image=12000x3000 candidates=3 kept=0 align_fail=0 quality_err=0 "
      "quality_reject=3 quality_pass=0 q_avg=0.000 q_min=0.000 q_max=0.000 roi_refine_ok=0 roi_refine_fallback=2 "
      "roi_multi_det=0 embed_fail=0 duplicate_pairs_iou>0.45=0 duplicate_pairs_nested=0"));
  stats.quality_pass = 2;
  stats.quality_sum = 1.25;
  stats.q_min = 0.5f;
  stats.q_max = 0.75f;
  stats.kept_boxes = {{0, 0, 100, 100}, {0, 0, 100, 50}};
  log_face_diag_summary(stats, "/d/a.jpg", 12000, 3000);
  EXPECT_TRUE(contains(log, "kept=2 align_fail=0 quality_err=0 quality_reject=3 quality_pass=2 q_avg=0.625 "
                           "q_min=0.500 q_max=0.750"));
  EXPECT_TRUE(contains(log, "duplicate_pairs_iou>0.45=1 duplicate_pairs_nested=1"));
}

}  // namespace
}  // namespace engine::testing
