/*
 * Checks that landmark points come back in the order of the index list, repeats included, and that
 * the missing-landmarks error starts with the name of the face.
 */
#include "optimal_group_photo/landmark_points.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

std::vector<FacePoint> numbered_landmarks() {
  std::vector<FacePoint> points;
  // Point i is (i, 1000 + i), so index 52 must give (52, 1052).
  for (int i = 0; i < 106; ++i) points.push_back({static_cast<float>(i), static_cast<float>(1000 + i)});
  return points;
}

TEST(PickLandmarkPoints, FollowsTheOrderOfTheIndexList) {
  const auto landmarks = numbered_landmarks();
  EXPECT_TRUE(pick_landmark_points({}, landmarks).empty());
  const std::vector<size_t> indices{105, 0, 52, 52};
  EXPECT_EQ(pick_landmark_points(indices, landmarks),
            (std::vector<FacePoint>{{105, 1105}, {0, 1000}, {52, 1052}, {52, 1052}}));
}

TEST(MissingLandmarks106Error, NamesTheFace) {
  EXPECT_EQ(missing_landmarks_106_error("底图目标脸").message,
            "底图目标脸：无 106 点缓存且 landmark_106 未加载（启动时应已加载 antelope 关键点模型）");
}

}  // namespace
}  // namespace engine
