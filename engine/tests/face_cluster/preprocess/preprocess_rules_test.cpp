// The arithmetic of the per-image step: size rules, progress units, the candidate filters and the
// de-duplication of kept faces.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "face_cluster/preprocess/branch_rules.h"
#include "face_cluster/preprocess/candidate_filters.h"
#include "face_cluster/preprocess/large_image_branch.h"
#include "face_cluster/preprocess/photo_units.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

// The landmarks stay unset, so a test that looks at key points has to add them itself.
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

// Both limits are strict and apply to the longer and shorter side in either orientation, which is
// why 3383 × 6016 counts as well. An image at exactly 16:9 stays on the normal branch, and a long
// side of exactly 6000 does too, even at 2:1.
TEST(PreprocessBranchRules, LargeBranchNeedsLongSideAbove6000AndAspectAbove16To9) {
  struct Case {
    uint32_t w, h;
    bool large;
  };
  // 6016 × 9 = 54144 = 3384 × 16, so 6016 × 3384 sits exactly on the ratio and one pixel less in
  // height tips it over. A short side of 0 must give an answer too: it counts as large.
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
  // 4000 × 4000 is exactly 16,000,000 pixels and passes; 4001 × 4001 is 16,008,001 and fails on
  // area alone. 6001 × 100 has far fewer pixels and fails on its side alone, so each limit is
  // checked separately.
  for (const Case c : {Case{4000, 4000, true}, Case{4001, 4001, false}, Case{6001, 100, false},
                       Case{6000, 100, true}, Case{100, 6001, false}}) {
    EXPECT_EQ(saliency_size_allowed(c.w, c.h), c.allowed) << c.w << "x" << c.h;
  }
}

// The per-face additions of the normal branch after 750 units.
std::vector<uint64_t> face_additions(uint64_t used, uint64_t candidates) {
  std::vector<uint64_t> added;
  // Each share depends on what the earlier faces have already taken, so the result is added to the
  // running total before the next call.
  for (uint64_t i = 0; i < candidates; ++i) {
    const uint64_t units = per_face_units(used, candidates);
    added.push_back(units);
    used += units;
  }
  return added;
}

TEST(PreprocessUnits, PerFaceSharesOfTheNormalBranch) {
  // The shares match 350 / candidates rounded down, cut to what is left of 1000. Three faces: 350
  // / 3 = 116 twice, then 1000 - 982 = 18. One face: 350 is cut to 250. Two faces: 175, then the
  // remaining 75.
  EXPECT_EQ(face_additions(750, 3), (std::vector<uint64_t>{116, 116, 18}));
  EXPECT_EQ(face_additions(750, 1), (std::vector<uint64_t>{250}));
  EXPECT_EQ(face_additions(750, 2), (std::vector<uint64_t>{175, 75}));
  // Many candidates: one unit each until the photo's 1000 are used, then nothing.
  const auto many = face_additions(750, 400);
  // 350 / 400 rounds down to 0 and is raised to 1, so the first 250 faces move the bar and the
  // other 150 add nothing.
  EXPECT_EQ(many[0], 1u);
  EXPECT_EQ(std::accumulate(many.begin(), many.end(), uint64_t{0}), 250u);
  EXPECT_EQ(many.back(), 0u);
  // The minimum of one unit gives way to the cap: with 1000 used the answer is 0, with 999 used it
  // is the single unit left.
  EXPECT_EQ(per_face_units(1000, 3), 0u);
  EXPECT_EQ(per_face_units(999, 3), 1u);
}

// The targets are running totals, not additions per window: after window k of 16 the total is 400
// × k / 16, or 25 × k.
TEST(PreprocessUnits, WindowTargetsOfSixteenWindowsReach400) {
  std::vector<uint64_t> targets;
  for (uint64_t k = 1; k <= 16; ++k) targets.push_back(window_units_target(k, 16));
  EXPECT_EQ(targets.front(), 25u);
  EXPECT_EQ(targets[1], 50u);
  EXPECT_EQ(targets[2], 75u);
  EXPECT_EQ(targets.back(), 400u);
  // 400 / 3 is rounded down to 133. No windows at all gives the full 400 at once, and an index
  // past the count is held at 400, so the step can't overrun its share.
  EXPECT_EQ(window_units_target(1, 3), 133u);
  EXPECT_EQ(window_units_target(1, 0), 400u);
  EXPECT_EQ(window_units_target(5, 3), 400u);
}

TEST(PreprocessUnits, PhotoUnitsStopAt1000AndFinishAddsTheRest) {
  PhotoUnits units(nullptr);
  // finish() has to come before the first add() here, because it tops up a photo only once that
  // photo has used some units.
  units.finish();
  EXPECT_EQ(units.used(), 0u) << "a photo that added nothing (cancelled) gets nothing at the end";
  for (uint64_t add : {kUnitsDecoded, kUnitsHashed, kUnitsSaliency, kUnitsBranch}) units.add(add);
  EXPECT_EQ(units.used(), 550u);
  // The sixteenth of sixteen windows contributes the whole 400, taking 550 to 950. finish() then
  // adds the missing 50, and the later add(5) is swallowed by the cap.
  units.add(window_units_target(16, 16));
  EXPECT_EQ(units.used(), 950u);
  units.finish();
  EXPECT_EQ(units.used(), 1000u);
  units.add(5);
  EXPECT_EQ(units.used(), 1000u);
  EXPECT_EQ(progress_units_total(3), 3000u);
  // UINT64_MAX / 999 photos times 1000 units would not fit in 64 bits; the total must stick at the
  // maximum instead of wrapping to a small number.
  EXPECT_EQ(progress_units_total(UINT64_MAX / 999), UINT64_MAX);
}

// The longer side decides, and 48 itself passes: 47.9 × 100 is kept for its height and 48 × 20 for
// its width, while 47.9 × 47.9 goes.
TEST(PreprocessFilters, MinimumSizeKeepsLongSidesOf48AndLogsWhatWasDropped) {
  LogCapture log;
  const CandidateFilterSettings plain;
  auto kept = filter_candidate_faces({face(0, 0, 47.9f, 100), face(0, 0, 48, 20), face(0, 0, 47.9f, 47.9f)}, 640, 480,
                                     nullptr, plain, "/p/a.jpg", FaceBranch::normal);
  EXPECT_EQ(boxes_of(kept), (std::vector<FaceBox>{{0, 0, 47.9f, 100}, {0, 0, 48, 20}}));
  // The largest area and the longest side in the message come from different faces: 40 × 30 = 1200
  // from the first, 47.25 (printed as 47.2) from the second.
  kept = filter_candidate_faces({face(0, 0, 40, 30), face(0, 0, 20.5f, 47.25f)}, 640, 480, nullptr, plain,
                                "/p/b.jpg", FaceBranch::normal);
  EXPECT_TRUE(kept.empty());
  EXPECT_TRUE(contains(log, 
      "人脸被尺寸过滤: /p/b.jpg (原始检测数: 2, 过滤前最大面积: 1200px² 最大边: 47.2px, 需长边≥48px)"));
  // An empty input is logged differently from one whose faces were filtered away, so the log tells
  // a missed detection from a dropped one.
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
  // The box centre is scaled to the map, cut to a cell and clamped. Box (150, 100, 100, 100) has
  // its centre at (200, 150), which is column 2, row 1 and so value 12. Centre (525, 175) would be
  // column 5 and is clamped to 3, giving 13. A NaN coordinate must still end in a valid cell.
  for (const Case c : {Case{{0, 0, 100, 100}, 0}, Case{{150, 100, 100, 100}, 12}, Case{{500, 150, 50, 50}, 13},
                       Case{{-300, 0, 50, 50}, 0}, Case{{350, -80, 50, 50}, 3}, Case{{NAN, 0, 10, 10}, 0}}) {
    EXPECT_EQ(saliency_at_face_centre(c.box, 400, 200, map), c.value) << c.box.x << "," << c.box.y;
  }
  // An empty map or a photo of zero width has no cell to read, and the answer is 0.
  EXPECT_EQ(saliency_at_face_centre({0, 0, 10, 10}, 400, 200, SaliencyMap{}), 0.0f);
  EXPECT_EQ(saliency_at_face_centre({0, 0, 10, 10}, 0, 200, map), 0.0f);
}

// An empty map gives saliency 0 for both faces. The comparison with the threshold is inclusive, so
// 0 passes a threshold of 0 and fails one of 0.5.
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
  // The limit is a tenth of the largest area, 10000 / 10 = 1000, and is inclusive: 999 × 1 is
  // dropped and 1000 × 1 kept.
  auto kept = filter_candidate_faces(faces, 640, 480, &bright, settings, "/x/r.jpg", FaceBranch::normal);
  EXPECT_EQ(boxes_of(kept), (std::vector<FaceBox>{{0, 0, 100, 100}, {0, 0, 1000, 1}}));
  EXPECT_TRUE(contains(log, "面积差异过滤: /x/r.jpg (过滤了1个小人脸,最大面积:10000,阈值:1000)"));
  // Without a map, or with saliency detection switched off, the relative filter does not run and
  // the 999 × 1 face survives.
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
  // Equal products of area and score keep the earlier face, so the choice follows the detector's
  // order. The same holds when both scores are 0 and the products say nothing about size.
  kept = filter_candidate_faces({face(0, 0, 100, 100, 0.5f), face(200, 0, 100, 100, 0.5f)}, 640, 480, nullptr, single,
                                "p", FaceBranch::large_image);
  EXPECT_EQ(boxes_of(kept), (std::vector<FaceBox>{{0, 0, 100, 100}}));
  EXPECT_EQ(best_single_face({face(0, 0, 100, 100, 0.0f), face(0, 0, 90, 90, 0.0f)}), 0u);

  // The whole-image face needs three things together: the single-face setting, the fallback
  // setting and the normal branch. The checks below take away the branch and then the single-face
  // setting, and get an empty list each time.
  CandidateFilterSettings fallback = single;
  fallback.use_whole_image_if_no_face = true;
  // The 20 × 20 face falls to the minimum size first, so the fallback also covers faces that were
  // found and then filtered out, not just an empty detection.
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
  // Areas are 10000, 2500 and 9025. Between big and small the size decides, even against a score
  // of 0.99 to 0.5. Between similar and big the sizes are too close, so the score decides, and a
  // full tie goes to the new face.
  for (const Case c : {Case{small, 0.99f, big, 0.5f, KeptDuplicateDecision::skip},
                       Case{big, 0.1f, small, 0.9f, KeptDuplicateDecision::replace},
                       Case{similar, 0.8f, big, 0.7f, KeptDuplicateDecision::replace},
                       Case{similar, 0.6f, big, 0.7f, KeptDuplicateDecision::skip},
                       Case{big, 0.7f, big, 0.7f, KeptDuplicateDecision::replace}}) {
    EXPECT_EQ(decide_kept_duplicate(c.new_box, c.new_score, c.kept_box, c.kept_score), c.decision);
  }
}

}  // namespace
}  // namespace engine::testing
