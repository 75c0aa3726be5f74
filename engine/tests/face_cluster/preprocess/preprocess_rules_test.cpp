// The arithmetic of the per-image step: size rules, progress units, the quality verdict, refinement
// acceptance, the candidate filters, de-duplication of kept faces and the diagnostics' duplicate counts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "face/preprocess/face_diag_stats.h"
#include "face/preprocess/face_refine.h"
#include "face/preprocess/quality_gate.h"
#include "face_cluster/preprocess/branch_rules.h"
#include "face_cluster/preprocess/candidate_filters.h"
#include "face_cluster/preprocess/large_image_branch.h"
#include "face_cluster/preprocess/photo_units.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

DetectedFace face(float x, float y, float w, float h, float score = 0.9f) {
  DetectedFace f;
  f.box = {x, y, w, h};
  f.score = score;
  return f;
}

std::vector<FaceBox> boxes_of(const std::vector<DetectedFace>& faces) {
  std::vector<FaceBox> boxes;
  for (const auto& f : faces) boxes.push_back(f.box);
  return boxes;
}

TEST(PreprocessBranchRules, LargeBranchNeedsLongSideAbove6000AndAspectAbove16To9) {
  struct Case {
    uint32_t w, h;
    bool large;
  };
  for (const Case c : {Case{6000, 3000, false}, Case{6016, 3383, true}, Case{8000, 4500, false},
                       Case{6016, 3384, false}, Case{3383, 6016, true}, Case{12000, 3000, true}, Case{6001, 0, true},
                       Case{6001, 1, true}, Case{4000, 1000, false}}) {
    EXPECT_EQ(takes_large_image_branch(c.w, c.h), c.large) << c.w << "x" << c.h;
  }
}

TEST(PreprocessBranchRules, SaliencyRunsUpTo6000SideAnd16MegapixelsIncluded) {
  struct Case {
    uint32_t w, h;
    bool allowed;
  };
  for (const Case c : {Case{4000, 4000, true}, Case{4001, 4001, false}, Case{6001, 100, false},
                       Case{6000, 100, true}, Case{100, 6001, false}}) {
    EXPECT_EQ(saliency_size_allowed(c.w, c.h), c.allowed) << c.w << "x" << c.h;
  }
}

// The per-face additions of the normal branch after 750 units.
std::vector<uint64_t> face_additions(uint64_t used, uint64_t candidates) {
  std::vector<uint64_t> added;
  for (uint64_t i = 0; i < candidates; ++i) {
    const uint64_t units = per_face_units(used, candidates);
    added.push_back(units);
    used += units;
  }
  return added;
}

TEST(PreprocessUnits, PerFaceSharesOfTheNormalBranch) {
  EXPECT_EQ(face_additions(750, 3), (std::vector<uint64_t>{116, 116, 18}));
  EXPECT_EQ(face_additions(750, 1), (std::vector<uint64_t>{250}));
  EXPECT_EQ(face_additions(750, 2), (std::vector<uint64_t>{175, 75}));
  // Many candidates: one unit each until the photo's 1000 are used, then nothing.
  const auto many = face_additions(750, 400);
  EXPECT_EQ(many[0], 1u);
  EXPECT_EQ(std::accumulate(many.begin(), many.end(), uint64_t{0}), 250u);
  EXPECT_EQ(many.back(), 0u);
  EXPECT_EQ(per_face_units(1000, 3), 0u);
  EXPECT_EQ(per_face_units(999, 3), 1u);
}

TEST(PreprocessUnits, WindowTargetsOfSixteenWindowsReach400) {
  std::vector<uint64_t> targets;
  for (uint64_t k = 1; k <= 16; ++k) targets.push_back(window_units_target(k, 16));
  EXPECT_EQ(targets.front(), 25u);
  EXPECT_EQ(targets[1], 50u);
  EXPECT_EQ(targets[2], 75u);
  EXPECT_EQ(targets.back(), 400u);
  EXPECT_EQ(window_units_target(1, 3), 133u);
  EXPECT_EQ(window_units_target(1, 0), 400u);
  EXPECT_EQ(window_units_target(5, 3), 400u);
}

TEST(PreprocessUnits, PhotoUnitsStopAt1000AndFinishAddsTheRest) {
  PhotoUnits units(nullptr);
  units.finish();
  EXPECT_EQ(units.used(), 0u) << "a photo that added nothing (cancelled) gets nothing at the end";
  for (uint64_t add : {kUnitsDecoded, kUnitsHashed, kUnitsSaliency, kUnitsBranch}) units.add(add);
  EXPECT_EQ(units.used(), 550u);
  units.add(window_units_target(16, 16));
  EXPECT_EQ(units.used(), 950u);
  units.finish();
  EXPECT_EQ(units.used(), 1000u);
  units.add(5);
  EXPECT_EQ(units.used(), 1000u);
  EXPECT_EQ(progress_units_total(3), 3000u);
  EXPECT_EQ(progress_units_total(UINT64_MAX / 999), UINT64_MAX);
}

TEST(PreprocessQuality, VerdictAndRescueTable) {
  struct Case {
    float q, threshold, score;
    bool rescue;
    QualityVerdict verdict;
  };
  for (const Case c : {
           Case{0.3f, 0.3f, 0.1f, false, QualityVerdict::pass},
           Case{0.2f, 0.3f, 0.9f, true, QualityVerdict::rescued},
           Case{0.2f, 0.3f, 0.9f, false, QualityVerdict::reject},
           Case{0.2f, 0.5f, 0.9f, true, QualityVerdict::rescued},
           Case{0.1f, 0.3f, 0.9f, true, QualityVerdict::reject},
           Case{0.2f, 0.3f, 0.8f, true, QualityVerdict::reject},
           Case{NAN, 0.3f, 0.9f, true, QualityVerdict::reject},
       }) {
    EXPECT_EQ(judge_face_quality(c.q, c.threshold, c.score, c.rescue), c.verdict) << c.q << " " << c.score;
  }
  EXPECT_TRUE(quality_rescue_enabled(0.4f));
  EXPECT_TRUE(quality_rescue_enabled(0.40001f));
  EXPECT_TRUE(quality_rescue_enabled(0.28f));
  EXPECT_FALSE(quality_rescue_enabled(0.5f));
  EXPECT_FALSE(quality_rescue_enabled(0.4001f));
}

TEST(PreprocessQuality, Rgba32fDropsTheFourthChannelRowByRow) {
  const DecodedImage rgba{2, 1, PixelLayout::RGBA32F, std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}};
  const DecodedImage rgb = rgba32f_to_rgb32f(rgba);
  EXPECT_EQ(rgb.layout, PixelLayout::RGB32F);
  EXPECT_EQ(rgb.width, 2u);
  EXPECT_EQ(rgb.f32(), (std::vector<float>{1, 2, 3, 5, 6, 7}));
}

TEST(PreprocessRefine, AcceptanceDependsOnTheCandidateCount) {
  const FaceBox reference{0, 0, 100, 100};
  // IoU with the reference: a 100 × 30 box inside it has 0.3, a 100 × 50 box 0.5, the reference 1.
  const DetectedFace iou03 = face(0, 0, 100, 30, 0.9f);
  const DetectedFace iou05 = face(0, 0, 100, 50, 0.9f);
  struct Case {
    std::vector<DetectedFace> candidates;
    std::ptrdiff_t chosen;
    float best_iou;
  };
  const std::vector<Case> cases{
      {{}, -1, 0.0f},
      {{iou03}, 0, 0.3f},
      {{iou03, iou05}, -1, 0.5f},
      {{iou03, face(0, 0, 100, 60, 0.5f)}, 1, 0.6f},
      // Equal IoU × score: the later one; a strictly larger product stays.
      {{face(0, 0, 100, 100, 0.6f), face(0, 0, 100, 100, 0.6f)}, 1, 1.0f},
      {{face(0, 0, 100, 100, 0.7f), face(0, 0, 100, 100, 0.6f)}, 0, 1.0f},
      {{face(0, 0, 100, 80, 0.9f), face(0, 0, 100, 100, 0.5f)}, 0, 1.0f},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto choice = choose_roi_candidate(cases[i].candidates, reference);
    EXPECT_EQ(choice.index, cases[i].chosen) << "case " << i;
    EXPECT_NEAR(choice.best_iou, cases[i].best_iou, 1e-6f) << "case " << i;
  }
}

TEST(PreprocessRefine, RoiFaceMapsBackWithSideOver1024) {
  FaceRoiCrop roi;
  roi.left = 100;
  roi.top = 50;
  roi.side = 512;
  DetectedFace f = face(200, 400, 100, 60, 0.7f);
  f.landmarks = FaceLandmark{{10, 20}, {30, 40}, {50, 60}, {70, 80}, {90, 100}, std::vector<FacePoint>{{2, 4}}};
  f.yaw_deg = 3.0f;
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

TEST(PreprocessFilters, MinimumSizeKeepsLongSidesOf48AndLogsWhatWasDropped) {
  LogCapture log;
  const CandidateFilterSettings plain;
  auto kept = filter_candidate_faces({face(0, 0, 47.9f, 100), face(0, 0, 48, 20), face(0, 0, 47.9f, 47.9f)}, 640, 480,
                                     nullptr, plain, "/p/a.jpg", FaceBranch::normal);
  EXPECT_EQ(boxes_of(kept), (std::vector<FaceBox>{{0, 0, 47.9f, 100}, {0, 0, 48, 20}}));
  kept = filter_candidate_faces({face(0, 0, 40, 30), face(0, 0, 20.5f, 47.25f)}, 640, 480, nullptr, plain,
                                "/p/b.jpg", FaceBranch::normal);
  EXPECT_TRUE(kept.empty());
  EXPECT_TRUE(contains(log, 
      "人脸被尺寸过滤: /p/b.jpg (原始检测数: 2, 过滤前最大面积: 1200px² 最大边: 47.2px, 需长边≥48px)"));
  kept = filter_candidate_faces({}, 640, 480, nullptr, plain, "/p/c.jpg", FaceBranch::normal);
  EXPECT_TRUE(contains(log, "检测器未检测到人脸: /p/c.jpg (图片尺寸: 640x480)"));
}

TEST(PreprocessFilters, SaliencyAtTheCentreClampsToTheMap) {
  // 4 × 2 map over a 400 × 200 photo: value = column + 10 × row.
  const SaliencyMap map{4, 2, {0, 1, 2, 3, 10, 11, 12, 13}};
  struct Case {
    FaceBox box;
    float value;
  };
  for (const Case c : {Case{{0, 0, 100, 100}, 0}, Case{{150, 100, 100, 100}, 12}, Case{{500, 150, 50, 50}, 13},
                       Case{{-300, 0, 50, 50}, 0}, Case{{350, -80, 50, 50}, 3}, Case{{NAN, 0, 10, 10}, 0}}) {
    EXPECT_EQ(saliency_at_face_centre(c.box, 400, 200, map), c.value) << c.box.x << "," << c.box.y;
  }
  EXPECT_EQ(saliency_at_face_centre({0, 0, 10, 10}, 400, 200, SaliencyMap{}), 0.0f);
  EXPECT_EQ(saliency_at_face_centre({0, 0, 10, 10}, 0, 200, map), 0.0f);
}

TEST(PreprocessFilters, PasserByFilterWithAnEmptyMapDependsOnTheThreshold) {
  const SaliencyMap empty{};
  CandidateFilterSettings settings;
  settings.enable_saliency_detection = true;
  const std::vector<DetectedFace> faces{face(0, 0, 60, 60), face(100, 0, 60, 60)};
  settings.saliency_threshold = 0.0f;
  EXPECT_EQ(filter_candidate_faces(faces, 640, 480, &empty, settings, "p", FaceBranch::normal).size(), 2u);
  settings.saliency_threshold = 0.5f;
  EXPECT_EQ(filter_candidate_faces(faces, 640, 480, &empty, settings, "p", FaceBranch::normal).size(), 0u);
}

TEST(PreprocessFilters, RelativeAreaDropsFacesBelowATenthOnlyWithAMap) {
  LogCapture log;
  const SaliencyMap bright{1, 1, {1.0f}};
  const std::vector<DetectedFace> faces{face(0, 0, 100, 100), face(0, 0, 999, 1), face(0, 0, 1000, 1)};
  // 999 × 1 and 1000 × 1 have long sides above 48: only the relative filter tells them apart.
  CandidateFilterSettings settings;
  settings.enable_saliency_detection = true;
  settings.saliency_threshold = 0.5f;
  auto kept = filter_candidate_faces(faces, 640, 480, &bright, settings, "/x/r.jpg", FaceBranch::normal);
  EXPECT_EQ(boxes_of(kept), (std::vector<FaceBox>{{0, 0, 100, 100}, {0, 0, 1000, 1}}));
  EXPECT_TRUE(contains(log, "面积差异过滤: /x/r.jpg (过滤了1个小人脸,最大面积:10000,阈值:1000)"));
  EXPECT_EQ(filter_candidate_faces(faces, 640, 480, nullptr, settings, "p", FaceBranch::normal).size(), 3u);
  settings.enable_saliency_detection = false;
  EXPECT_EQ(filter_candidate_faces(faces, 640, 480, &bright, settings, "p", FaceBranch::normal).size(), 3u);
}

TEST(PreprocessFilters, SingleFaceChoiceAndWholeImageFallback) {
  CandidateFilterSettings single;
  single.single_face_per_image = true;
  // Products 5000 and 5760: the second.
  auto kept = filter_candidate_faces({face(0, 0, 100, 100, 0.5f), face(200, 0, 80, 80, 0.9f)}, 640, 480, nullptr,
                                     single, "p", FaceBranch::normal);
  EXPECT_EQ(boxes_of(kept), (std::vector<FaceBox>{{200, 0, 80, 80}}));
  kept = filter_candidate_faces({face(0, 0, 100, 100, 0.5f), face(200, 0, 100, 100, 0.5f)}, 640, 480, nullptr, single,
                                "p", FaceBranch::large_image);
  EXPECT_EQ(boxes_of(kept), (std::vector<FaceBox>{{0, 0, 100, 100}}));
  EXPECT_EQ(best_single_face({face(0, 0, 100, 100, 0.0f), face(0, 0, 90, 90, 0.0f)}), 0u);

  CandidateFilterSettings fallback = single;
  fallback.use_whole_image_if_no_face = true;
  kept = filter_candidate_faces({face(0, 0, 20, 20)}, 640, 480, nullptr, fallback, "p", FaceBranch::normal);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].box, (FaceBox{0, 0, 640, 480}));
  EXPECT_EQ(kept[0].score, 1.0f);
  EXPECT_FALSE(kept[0].landmarks);
  EXPECT_TRUE(filter_candidate_faces({}, 640, 480, nullptr, fallback, "p", FaceBranch::large_image).empty());
  CandidateFilterSettings alone;
  alone.use_whole_image_if_no_face = true;
  EXPECT_TRUE(filter_candidate_faces({}, 640, 480, nullptr, alone, "p", FaceBranch::normal).empty());
}

TEST(PreprocessKeptFaces, DuplicateKeepsTheClearlyLargerElseTheHigherScore) {
  struct Case {
    FaceBox new_box;
    float new_score;
    FaceBox kept_box;
    float kept_score;
    KeptDuplicateDecision decision;
  };
  const FaceBox big{0, 0, 100, 100};
  const FaceBox small{10, 10, 50, 50};
  const FaceBox similar{5, 5, 95, 95};
  for (const Case c : {Case{small, 0.99f, big, 0.5f, KeptDuplicateDecision::skip},
                       Case{big, 0.1f, small, 0.9f, KeptDuplicateDecision::replace},
                       Case{similar, 0.8f, big, 0.7f, KeptDuplicateDecision::replace},
                       Case{similar, 0.6f, big, 0.7f, KeptDuplicateDecision::skip},
                       Case{big, 0.7f, big, 0.7f, KeptDuplicateDecision::replace}}) {
    EXPECT_EQ(decide_kept_duplicate(c.new_box, c.new_score, c.kept_box, c.kept_score), c.decision);
  }
}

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
