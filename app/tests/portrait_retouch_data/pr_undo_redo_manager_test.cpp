// Per-photo undo histories: what a new history holds, the redo branch, the bound of 50 entries, and the
// body-skin rule on everything handed out.
#include <gtest/gtest.h>

#include "portrait_retouch/service/pr_undo_redo_manager.h"

namespace {

// Runs PrUndoRedoManager through its whole cycle of load, push, undo, redo and removal, with each
// photo's history found by an integer id. Undo and redo hand back an optional state, and nullopt
// marks either end of the history. Each test builds its own manager, so no history carries over,
// and the helper here makes states that can be told apart by exposure alone.
PrAdjustStatePtr withExposure(double exposure) { return PrAdjustState::initial()->copyWith({.exposure = exposure}); }

TEST(PrUndoRedoManagerTest, InitImageKeepsTheLoadedStateUnlessItIsTheInitialOne) {
  const struct {
    const char* label;
    PrAdjustStatePtr loaded;
    std::size_t entries;
  } cases[] = {
      {"initial state", PrAdjustState::initial(), 1},
      {"an equal copy of the initial state", PrAdjustState::initial()->copyWith({}), 1},
      {"chin tuck", PrAdjustState::initial()->copyWith({.chinTuckAdjust = 0.3}), 2},
      {"colour only", PrAdjustState::initial()->copyWith({.globalTemperature = 0.2}), 2},
      {"crop only", PrAdjustState::initial()->copyWith({.cropLeft = 0.1}), 2},
      {"hair only", PrAdjustState::initial()->copyWith({.hairCrownAdjust = -0.4}), 2},
      {"face slimming", PrAdjustState::initial()->copyWith({.faceSlimmingDegree = 0.5}), 2},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    PrUndoRedoManager manager;
    manager.initImage(1, testCase.loaded);
    ASSERT_TRUE(manager.hasImage(1));
    EXPECT_EQ(manager.history(1)->size(), testCase.entries);
    // The cursor is a zero-based index resting on the newest entry, so two entries put it at 1.
    // The cast keeps the subtraction signed, like the cursor.
    EXPECT_EQ(manager.history(1)->cursor(), static_cast<std::ptrdiff_t>(testCase.entries) - 1);
    if (testCase.entries == 1) {
      EXPECT_EQ(manager.undo(1), std::nullopt);
      continue;
    }
    // The first undo after opening steps back to the untouched photo, and redo brings the edits back.
    EXPECT_EQ(manager.undo(1), PrAdjustState::initial());
    EXPECT_EQ(manager.redo(1), testCase.loaded);
  }
}

// Four entries (initial, 1, 2, 3) are walked back to 1. Pushing 9 there discards 2 and 3 and
// leaves initial, 1, 9, hence a size of 3 and an undo that lands on 1 again.
TEST(PrUndoRedoManagerTest, PushAfterUndoDropsTheRedoBranch) {
  PrUndoRedoManager manager;
  manager.initImage(5, PrAdjustState::initial());
  for (double exposure : {1.0, 2.0, 3.0}) manager.push(5, withExposure(exposure));
  EXPECT_EQ((*manager.undo(5))->exposure, 2.0);
  EXPECT_EQ((*manager.undo(5))->exposure, 1.0);
  manager.push(5, withExposure(9.0));
  EXPECT_EQ(manager.redo(5), std::nullopt);
  EXPECT_EQ(manager.history(5)->size(), 3u);
  EXPECT_EQ((*manager.undo(5))->exposure, 1.0);
}

TEST(PrUndoRedoManagerTest, SixtyPushesKeepTheLastFifty) {
  PrUndoRedoManager manager;
  for (int i = 1; i <= 60; ++i) manager.push(2, withExposure(i));  // the first push creates the history
  EXPECT_EQ(manager.history(2)->size(), 50u);
  std::optional<PrAdjustStatePtr> last;
  // The initial state and 60 pushes make 61 entries, so 11 fall off the old end. From push 60, 49
  // undos reach the oldest one kept, push 11.
  for (int i = 0; i < 49; ++i) {
    last = manager.undo(2);
    ASSERT_TRUE(last.has_value());
  }
  EXPECT_EQ((*last)->exposure, 11.0);  // the initial state and pushes 1 to 10 are gone
  EXPECT_EQ(manager.undo(2), std::nullopt);
}

TEST(PrUndoRedoManagerTest, PhotosWithoutHistory) {
  PrUndoRedoManager manager;
  EXPECT_EQ(manager.undo(3), std::nullopt);
  EXPECT_EQ(manager.redo(3), std::nullopt);
  EXPECT_FALSE(manager.hasImage(3));
  manager.push(3, withExposure(1.0));
  // A push to an unknown id puts the initial state in first, so even the first edit can be undone.
  EXPECT_EQ(manager.history(3)->size(), 2u);
  EXPECT_EQ(manager.undo(3), PrAdjustState::initial());
  manager.removeImage(3);
  EXPECT_FALSE(manager.hasImage(3));
  manager.push(4, withExposure(1.0));
  manager.push(6, withExposure(1.0));
  manager.clear();
  EXPECT_FALSE(manager.hasImage(4) || manager.hasImage(6));
}

TEST(PrUndoRedoManagerTest, StatesInAndOutHaveTheirBodySkinSynced) {
  PrUndoRedoManager manager;
  const PrAdjustStatePtr unsynced = PrAdjustState::initial()->copyWith(
      {.flawRemovalDegree = 0.6, .flawRemovalBodyDegree = 0.1, .retouchDegree = 0.5, .retouchBodyDegree = 0.2});
  manager.initImage(8, unsynced);
  // This second push moves the cursor past the loaded state, so the undo below returns that state
  // with its body degrees raised from 0.1 to 0.6 and from 0.2 to 0.5.
  manager.push(8, withExposure(1.0));
  const PrAdjustStatePtr back = *manager.undo(8);
  EXPECT_EQ(back->flawRemovalBodyDegree, 0.6);
  EXPECT_EQ(back->retouchBodyDegree, 0.5);
  const PrAdjustStatePtr forward = *manager.redo(8);
  // The pushed state set neither degree, so its fields are compared with each other instead of
  // with fixed numbers.
  EXPECT_EQ(forward->flawRemovalBodyDegree, forward->flawRemovalDegree);
  EXPECT_EQ(forward->retouchBodyDegree, forward->retouchDegree);
}

}  // namespace
