// The motion and appearance caches on the contract models: a hit runs no model (a failing model stands in
// to prove it), 64 later inserts evict, a volume is shared and outlives its entry, a failed run caches nothing,
// a poisoned lock fails every later use.
// The caches are process-wide: each test runs in a process of its own.
#include <gtest/gtest.h>

#include <stdexcept>

#include "live_portrait/lp_feature_caches.h"
#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "models/onnx_runtime/session_builder.h"
#include "models/registry/loaded_models.h"

namespace engine::testing {
namespace {

constexpr uint64_t kLpTestKey = 0x5eed;

class LpFeatureCachesTest : public ModelRuntimeTest {
 protected:
  void SetUp() override {
    ModelRuntimeTest::SetUp();
    ASSERT_TRUE(load_model_by_id("live_portrait", test_model("live_portrait/stitching.onnx"), ""));
    pack = get_loaded_model_as<ModelKind::live_portrait>("live_portrait");
    auto session = create_model_session("live_portrait", test_model("live_portrait_variants/motion_extractor_six.onnx"));
    ASSERT_TRUE(session);
    broken_motion = make_session_slot(std::move(*session));
  }
  SessionSlotCell& motion_slot() { return *pack->part(LivePortraitPart::motion_extractor); }
  SessionSlotCell& appearance_slot() { return *pack->part(LivePortraitPart::appearance_feature_extractor); }

  LpArray input{{1, 3, 256, 256}, std::vector<float>(3 * 256 * 256, 0.7f)};
  std::shared_ptr<LivePortraitModel> pack;
  SessionSlot broken_motion;
};

TEST_F(LpFeatureCachesTest, AHitRunsNoModelAndSixtyFourLaterInsertsEvict) {
  const auto first = lp_motion_cached(motion_slot(), input, kLpTestKey);
  ASSERT_TRUE(first) << first.error().text();
  const auto hit = lp_motion_cached(*broken_motion, input, kLpTestKey);
  ASSERT_TRUE(hit) << hit.error().text();
  EXPECT_EQ(hit->kp, first->kp);
  EXPECT_EQ(hit->pitch, first->pitch);
  for (uint64_t other = 1; other <= 63; ++other) lp_motion_cache().lock()->put(other, *first);
  EXPECT_TRUE(lp_motion_cached(*broken_motion, input, kLpTestKey));  // 63 later: still held, now refreshed
  for (uint64_t other = 100; other < 164; ++other) lp_motion_cache().lock()->put(other, *first);
  EXPECT_EQ(lp_motion_cache().lock()->size(), kLpFeatureCacheCapacity);
  EXPECT_FALSE(lp_motion_cached(*broken_motion, input, kLpTestKey));  // evicted: the broken model ran
}

TEST_F(LpFeatureCachesTest, AFailedRunCachesNothing) {
  EXPECT_FALSE(lp_motion_cached(*broken_motion, input, kLpTestKey));
  EXPECT_FALSE(lp_motion_cache().lock()->contains(kLpTestKey));
  const auto volume = lp_appearance_cached(appearance_slot(), input, kLpTestKey);
  ASSERT_TRUE(volume);
  EXPECT_EQ((*volume)->values.size(), kLpVolumeValues);
  EXPECT_TRUE(lp_appearance_cache().lock()->contains(kLpTestKey));
}

TEST_F(LpFeatureCachesTest, AnAppearanceHitSharesTheHeldVolume) {
  const auto first = lp_appearance_cached(appearance_slot(), input, kLpTestKey);
  ASSERT_TRUE(first) << first.error().text();
  const auto hit = lp_appearance_cached(*broken_motion, input, kLpTestKey);
  ASSERT_TRUE(hit) << hit.error().text();
  EXPECT_EQ(hit->get(), first->get());  // no copy of the volume
  for (uint64_t other = 100; other < 164; ++other) lp_appearance_cache().lock()->put(other, *first);
  EXPECT_FALSE(lp_appearance_cache().lock()->contains(kLpTestKey));
  EXPECT_EQ((*hit)->values.size(), kLpVolumeValues);  // an evicted volume lives on with its holders
}

template <class Cache>
void lp_poison(Cache& cache) {
  try {
    auto guard = cache.lock();
    throw std::runtime_error("a holder failed");
  } catch (const std::runtime_error&) {
  }
}

TEST_F(LpFeatureCachesTest, APoisonedMotionLockFailsEveryLaterUse) {
  ASSERT_TRUE(lp_motion_cached(motion_slot(), input, kLpTestKey));
  lp_poison(lp_motion_cache());
  for (int use = 0; use < 2; ++use) {
    const auto motion = lp_motion_cached(motion_slot(), input, kLpTestKey);
    ASSERT_FALSE(motion);
    EXPECT_EQ(motion.error().message, "motion cache lock: poisoned lock: another task failed inside");
  }
  EXPECT_EQ(motion_cache_lock_error("x"), "motion cache lock: x");
  EXPECT_TRUE(lp_appearance_cached(appearance_slot(), input, kLpTestKey));  // the other cache is untouched
}

TEST_F(LpFeatureCachesTest, APoisonedAppearanceLockFailsEveryLaterUse) {
  lp_poison(lp_appearance_cache());
  for (int use = 0; use < 2; ++use) {
    const auto volume = lp_appearance_cached(appearance_slot(), input, kLpTestKey);
    ASSERT_FALSE(volume);
    EXPECT_EQ(volume.error().message, "appearance cache lock: poisoned lock: another task failed inside");
  }
  EXPECT_EQ(appearance_cache_lock_error("x"), "appearance cache lock: x");
}

}  // namespace
}  // namespace engine::testing
