// The detector session pool: how many sessions a memory guard holds, and the runs spread over the pool's
// sessions, every index once, each session serving one thread, with faults brought back to the caller; a
// lazy pool opened once whoever asks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "face/detection/detector_session_pool.h"

namespace engine::testing {
namespace {

constexpr uint64_t kMiB = 1'048'576;

TEST(DetectorSessionPool, SizeKeepsThreeQuartersOfTheGuardAndNeedsTwoSessions) {
  struct Case {
    uint64_t capacity;
    uint32_t wanted;
    uint32_t size;
  };
  const uint64_t session = kPooledDetectorSessionBytes;
  const Case cases[] = {
      {uint64_t{4096} * kMiB, 6, 6},    // plenty: as many as wanted
      {session * 4 * 4, 6, 4},          // a quarter of the guard holds four
      {session * 4 * 2, 6, 2},          // exactly two
      {session * 4 * 2 - 1, 6, 0},      // one byte short of two: one would give nothing
      {session * 4, 6, 0},              // one
      {0, 6, 0},                        // no guard
      {uint64_t{4096} * kMiB, 1, 0},    // one core's worth: the loaded detector serves
      {uint64_t{4096} * kMiB, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detector_pool_size(c.capacity, c.wanted), c.size) << c.capacity << " bytes, " << c.wanted << " wanted";
  }
}

DetectorSessionPool pool_of(size_t sessions) {
  DetectorSessionPool pool;
  for (size_t i = 0; i < sessions; ++i) pool.push_back(std::make_shared<SlotModel>());
  return pool;
}

size_t session_index(const DetectorSessionPool& pool, const SlotModel& session) {
  for (size_t s = 0; s < pool.size(); ++s) {
    if (pool[s].get() == &session) return s;
  }
  return pool.size();
}

TEST(DetectorSessionPool, RunsEveryIndexOnceEachSessionOnOneThreadAtATime) {
  for (const size_t sessions : {size_t{1}, size_t{3}, size_t{6}}) {
    for (const size_t count : {size_t{0}, size_t{2}, size_t{3}, size_t{10}, size_t{47}}) {
      const DetectorSessionPool pool = pool_of(sessions);
      std::vector<std::atomic<int>> runs(count);
      std::vector<size_t> session_of(count, sessions);
      std::vector<std::atomic<int>> busy(sessions);
      std::atomic<int> overlaps{0};
      run_on_detector_pool(pool, count, [&](size_t i, const SlotModel& session) {
        const size_t s = session_index(pool, session);
        ASSERT_LT(s, sessions);
        if (busy[s].fetch_add(1) != 0) ++overlaps;
        session_of[i] = s;
        ++runs[i];
        busy[s].fetch_sub(1);
      });
      for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(runs[i].load(), 1) << "index " << i << " of " << count << " on " << sessions;
        EXPECT_EQ(session_of[i], i % sessions) << "index " << i << " of " << count << " on " << sessions;
      }
      EXPECT_EQ(overlaps.load(), 0) << count << " on " << sessions;
    }
  }
}

TEST(DetectorSessionPool, OneSessionRunsOnTheCallersThread) {
  const DetectorSessionPool pool = pool_of(1);
  const std::thread::id caller = std::this_thread::get_id();
  size_t elsewhere = 0;
  run_on_detector_pool(pool, 5, [&](size_t, const SlotModel&) {
    if (std::this_thread::get_id() != caller) ++elsewhere;
  });
  EXPECT_EQ(elsewhere, 0u);
}

TEST(DetectorSessionPool, FaultComesBackAfterTheOtherThreadsFinish) {
  const DetectorSessionPool pool = pool_of(3);
  std::vector<std::atomic<int>> runs(9);
  EXPECT_THROW(run_on_detector_pool(pool, runs.size(),
                                    [&](size_t i, const SlotModel&) {
                                      if (i == 4) throw std::runtime_error("detector fault");
                                      ++runs[i];
                                    }),
               std::runtime_error);
  // Index 4's thread (session 1: 1, 4, 7) stops at its fault; the other threads run all of theirs.
  for (const size_t i : {size_t{0}, size_t{2}, size_t{3}, size_t{5}, size_t{6}, size_t{8}, size_t{1}}) {
    EXPECT_EQ(runs[i].load(), 1) << "index " << i;
  }
  EXPECT_EQ(runs[4].load(), 0);
  EXPECT_EQ(runs[7].load(), 0);
}

TEST(DetectorSessionPool, LazyPoolOpensOnceForAllThreadsAsking) {
  std::atomic<int> opens{0};
  const DetectorSessionPool opened = pool_of(3);
  LazyDetectorSessionPool lazy([&] {
    ++opens;
    return opened;
  });
  EXPECT_EQ(opens.load(), 0);
  std::vector<const DetectorSessionPool*> seen(4);
  {
    std::vector<std::jthread> asking;
    for (size_t t = 0; t < seen.size(); ++t) asking.emplace_back([&, t] { seen[t] = &lazy.sessions(); });
  }
  EXPECT_EQ(opens.load(), 1);
  for (const DetectorSessionPool* pool : seen) {
    ASSERT_EQ(pool->size(), opened.size());
    for (size_t s = 0; s < opened.size(); ++s) EXPECT_EQ((*pool)[s], opened[s]);
  }
}

TEST(DetectorSessionPool, EmptyPoolRefusesWorkButAcceptsNone) {
  const DetectorSessionPool pool;
  bool ran = false;
  EXPECT_THROW(run_on_detector_pool(pool, 1, [&](size_t, const SlotModel&) { ran = true; }), std::logic_error);
  EXPECT_NO_THROW(run_on_detector_pool(pool, 0, [&](size_t, const SlotModel&) { ran = true; }));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace engine::testing
