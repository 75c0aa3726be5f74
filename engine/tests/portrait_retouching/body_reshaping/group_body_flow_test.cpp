/*
 * Checks how the flows of several people become one, and how poses are tied to faces. Each person
 * gets a share of every pixel, and shares that add up to one at most keep neighbouring pushes from
 * doubling; the merged flow is compared with what each person would get alone. The remaining tests
 * cover the rules around it: when a torso belongs to a face, which area below a face is taken as
 * the body, and what the user is told about people without a usable pose. The same standing
 * figure, moved along x, serves throughout.
 */
#include "portrait_retouching/body_reshaping/group_body_flow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "portrait_retouching/body_reshaping/person_poses.h"

namespace engine {
namespace {

// A standing person 40 pixels across the shoulders, the face above them centred on x.
BodyPose standing_at(float x) {
  BodyPose pose;
  const FacePoint points[kBodyKeypointCount] = {
      {x, 40},       {x - 5, 35},  {x + 5, 35},  {x - 10, 38}, {x + 10, 38}, {x - 20, 80},
      {x + 20, 80},  {x - 30, 120}, {x + 30, 120}, {x - 35, 160}, {x + 35, 160}, {x - 12, 160},
      {x + 12, 160}, {x - 12, 220}, {x + 12, 220}, {x - 12, 280}, {x + 12, 280}};
  for (std::size_t i = 0; i < kBodyKeypointCount; ++i) {
    pose.keypoints[i] = points[i];
    pose.scores[i] = 0.9f;
  }
  return pose;
}

// Centred on the nose of standing_at(x): 30 × 40 pixels with its centre at (x, 40). The torso
// cases below measure their offsets in this width of 30.
FaceBox face_over(float x) { return {x - 15, 20, 30, 40}; }

constexpr uint32_t kWidth = 240, kHeight = 320;

// A share is one float per pixel, stored row by row at the photo's width.
float share_at(const std::vector<float>& share, uint32_t x, uint32_t y) { return share[std::size_t{y} * kWidth + x]; }

// Two people 60 pixels apart, their areas overlapping between them.
TEST(GroupBodyFlow, EachPixelGoesMostlyToTheNearerTorsoAndNeverToMoreThanOneInFull) {
  const std::vector<PersonBody> persons = {{standing_at(80), std::nullopt}, {standing_at(140), std::nullopt}};
  const auto shares = person_flow_shares(persons, kWidth, kHeight);
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_NEAR(share_at(shares[0], 80, 120), 1.0f, 1e-3f) << "on the left torso";
  EXPECT_NEAR(share_at(shares[1], 140, 120), 1.0f, 1e-3f) << "on the right torso";
  EXPECT_GT(share_at(shares[0], 100, 120), 0.9f) << "left of the middle";
  EXPECT_LT(share_at(shares[1], 100, 120), 0.1f);
  // Column 110 is 30 pixels from both torsos, so by symmetry neither may be favoured.
  EXPECT_NEAR(share_at(shares[0], 110, 120), share_at(shares[1], 110, 120), 1e-4f) << "halfway";
  EXPECT_EQ(share_at(shares[0], 230, 120), 0.0f) << "beyond the left area";
  EXPECT_EQ(share_at(shares[1], 5, 120), 0.0f) << "beyond the right area";
  float steepest = 0.0f;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      // The sum may be less than one, since pixels outside both areas belong to nobody. Above one,
      // the same pixel would be pushed twice.
      ASSERT_LE(share_at(shares[0], x, y) + share_at(shares[1], x, y), 1.0f + 1e-5f) << x << "," << y;
      // Compares each pixel with its left neighbour. A hard switch from one person to the other
      // would show as a step near 1 and tear the picture there.
      if (x > 0) steepest = std::max(steepest, std::abs(share_at(shares[0], x, y) - share_at(shares[0], x - 1, y)));
    }
  EXPECT_LT(steepest, 0.25f) << "the shares fade, they do not jump";
}

// The waist slider on both: each waist moves inward as that person alone would, the pushes between them do not
// add up, and a person without a flow of its own (no slider) gives none.
TEST(GroupBodyFlow, EveryWaistMovesInwardAsAloneAndNothingIsDoubled) {
  const std::vector<PersonBody> persons = {{standing_at(80), std::nullopt}, {standing_at(160), std::nullopt}};
  const BodySlimming waist{0, 0, 1.0f, 0};
  const auto merged = group_body_flow(persons, kWidth, kHeight, waist, nullptr, 0.0f);
  ASSERT_TRUE(merged);
  for (const PersonBody& person : persons) {
    const float x = person.pose.keypoints[0].x;
    const DenseFlow alone = gpu_extra_body_flow(person.pose, kWidth, kHeight, waist, nullptr);
    for (const float side : {-1.0f, 1.0f}) {
      // Twelve pixels to each side of the torso's axis, at row 135 between shoulders (80) and hips
      // (160): columns 68 and 92 for the first person, 148 and 172 for the second.
      const auto px = static_cast<std::size_t>(x + side * 12), y = std::size_t{135};
      const float dx = merged->values[(y * kWidth + px) * 2];
      // The vector points away from the axis although the waist moves inward: the flow tells a
      // pixel where to read from, and reading further out draws the body in.
      EXPECT_GT(side * dx, 0.1f) << "person at " << x << " side " << side;
      EXPECT_NEAR(dx, alone.values[(y * kWidth + px) * 2], 0.02f * std::abs(dx));
    }
  }
  float largest_between = 0.0f;
  for (std::size_t y = 100; y < 170; ++y) {
    const float left = gpu_extra_body_flow(persons[0].pose, kWidth, kHeight, waist, nullptr).values[(y * kWidth + 120) * 2];
    const float right = gpu_extra_body_flow(persons[1].pose, kWidth, kHeight, waist, nullptr).values[(y * kWidth + 120) * 2];
    // Column 120 is halfway between the two. For each row this is how far the merged push exceeds
    // the stronger of the two single ones; starting at 0, it stays there if that never happens.
    largest_between = std::max(largest_between, std::abs(merged->values[(y * kWidth + 120) * 2]) -
                                                    std::max(std::abs(left), std::abs(right)));
  }
  EXPECT_LE(largest_between, 1e-5f) << "between them no push is larger than either person's own";
  EXPECT_FALSE(group_body_flow(persons, kWidth, kHeight, {}, nullptr, 0.0f)) << "no slider, no flow";
  EXPECT_FALSE(group_body_flow({}, kWidth, kHeight, waist, nullptr, 0.0f)) << "nobody, no flow";
}

TEST(PersonPoses, ATorsoCountsOnlyUnderItsOwnFace) {
  struct Case {
    std::string name;
    BodyPose pose;
    FaceBox face;
    bool torso;
  };
  BodyPose no_hip = standing_at(80);
  // A score of exactly 0.3 does not count, and a torso needs both hips.
  no_hip.scores[12] = 0.3f;
  BodyPose hips_below_photo = standing_at(80);
  // The photo has 320 rows, so row 330 is outside it.
  hips_below_photo.keypoints[11].y = hips_below_photo.keypoints[12].y = 330;
  BodyPose shoulders_up = standing_at(80);
  // The centre of the face is at row 40; shoulders at row 30 would lie above it.
  shoulders_up.keypoints[5].y = shoulders_up.keypoints[6].y = 30;
  const std::vector<Case> cases = {
      {"its own", standing_at(80), face_over(80), true},
      {"leaning a face and a half aside", standing_at(80), face_over(80 + 44), true},
      {"the neighbour's", standing_at(80), face_over(80 + 50), false},
      {"a hip at the minimum score", no_hip, face_over(80), false},
      {"hips below the photo", hips_below_photo, face_over(80), false},
      {"shoulders above the face's centre", shoulders_up, face_over(80), false},
  };
  for (const Case& c : cases) EXPECT_EQ(torso_under_face(c.pose, c.face, kWidth, kHeight), c.torso) << c.name;
}

TEST(PersonPoses, TheBodyBoxReachesBelowTheFaceAndStaysInThePhoto) {
  // The box is six face widths wide around the face's centre, 110 ± 60, and runs from half a face
  // above the face (row 40) to seven face heights below it (row 210).
  EXPECT_EQ(body_box_of_face({100, 50, 20, 20}, 1000, 1000), (FaceBox{50, 40, 120, 170}));
  // Centred at x 20, the box would span -40..80 and rows 40..210; cut to the photo it keeps 0..80
  // and 40..150.
  EXPECT_EQ(body_box_of_face({10, 50, 20, 20}, 100, 150), (FaceBox{0, 40, 80, 110}));
  // The face is so far outside that its box, 150..270, misses the 100 columns altogether, which
  // gives an empty box and not a negative width.
  EXPECT_EQ(body_box_of_face({200, 50, 20, 20}, 100, 150), (FaceBox{}));
}

TEST(PersonPoses, TheNoticeNamesTheSkippedPersonsFromTheLeft) {
  const PersonPose found{face_over(0), standing_at(0)};
  // Moves the face only; the pose stays at 0. The order from the left must therefore come from the
  // faces.
  const auto at = [&](float x, bool has_pose) {
    PersonPose p = found;
    p.face = face_over(x);
    if (!has_pose) p.pose.reset();
    return p;
  };
  struct Case {
    std::vector<PersonPose> persons;
    std::string notice;
  };
  const std::vector<Case> cases = {
      {{at(300, true), at(100, true)}, ""},
      {{at(300, false), at(100, true), at(200, false), at(400, true)},
       "从左数第 2、3 人未识别到完整的肩部和胯部，身体塑形对其不生效"},
      {{at(300, true), at(100, false)}, "从左数第 1 人未识别到完整的肩部和胯部，身体塑形对其不生效"},
      {{at(300, false), at(100, false)}, "照片中 2 人均未识别到完整的肩部和胯部，身体塑形不生效"},
  };
  for (const Case& c : cases) EXPECT_EQ(skipped_persons_notice(c.persons), c.notice);
}

}  // namespace
}  // namespace engine
