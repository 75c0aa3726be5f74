// Where a photo's detector runs start among the batch's single-thread sessions: at its turn, going round.
#include "optimal_group_photo/import_photo_sessions.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace engine::testing {
namespace {

// Each entry is a separate object, and comparing shared pointers compares identity, so the tests
// can tell which session of the batch came back.
DetectorSessionPool sessions_of(size_t count) {
  DetectorSessionPool pool;
  for (size_t i = 0; i < count; ++i) pool.push_back(std::make_shared<SlotModel>());
  return pool;
}

TEST(ImportPhotoSessions, APhotoStartsAtItsTurnAndGoesRoundEverySession) {
  // The start is the turn modulo the session count: with 8 sessions, turn 11 starts at 3, runs on
  // to 7, then wraps to 0, 1, 2. An empty batch gives an empty pool, so no modulo by zero may be
  // reached.
  const struct {
    size_t sessions;
    size_t turn;
    std::vector<size_t> order;  // indices into the batch's sessions
  } cases[] = {
      {0, 3, {}},
      {1, 0, {0}},
      {1, 5, {0}},
      {3, 0, {0, 1, 2}},
      {3, 1, {1, 2, 0}},
      {3, 5, {2, 0, 1}},
      {8, 7, {7, 0, 1, 2, 3, 4, 5, 6}},
      {8, 11, {3, 4, 5, 6, 7, 0, 1, 2}},
  };
  for (const auto& c : cases) {
    const DetectorSessionPool batch = sessions_of(c.sessions);
    const DetectorSessionPool photo = sessions_in_turn(batch, c.turn);
    ASSERT_EQ(photo.size(), c.order.size()) << c.sessions << " sessions, turn " << c.turn;
    for (size_t i = 0; i < photo.size(); ++i) {
      EXPECT_EQ(photo[i], batch[c.order[i]]) << c.sessions << " sessions, turn " << c.turn << ", run " << i;
    }
  }
}

TEST(ImportPhotoSessions, TheBatchSessionsOpenOnceForEveryPhotoAndNoneWithoutThem) {
  int opened = 0;
  const DetectorSessionPool batch = sessions_of(4);
  // The opener counts its calls: none on construction, one for the first photo that asks, none for
  // the second. A null pool yields no sessions.
  const auto lazy = std::make_shared<LazyDetectorSessionPool>([&] {
    ++opened;
    return batch;
  });
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(photo_detector_sessions(lazy, 2).front(), batch[2]);
  EXPECT_EQ(photo_detector_sessions(lazy, 0).front(), batch[0]);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(photo_detector_sessions(nullptr, 2).empty());
}

}  // namespace
}  // namespace engine::testing
