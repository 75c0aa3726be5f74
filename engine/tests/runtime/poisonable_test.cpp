/*
 * Checks when a locked value becomes poisoned: an exception must leave a scope that holds the
 * guard. The mark outlives that guard and shows on the value and on later guards until
 * clear_poison removes it. Locking keeps working meanwhile, and concurrent holders take turns.
 */
#include "runtime/poisonable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace engine {
namespace {

TEST(Poisonable, AHolderLeavingThroughAnExceptionPoisonsTheValue) {
  Poisonable<int> value(1);
  EXPECT_FALSE(value.lock().poisoned());
  EXPECT_THROW(
      {
        auto guard = value.lock();
        *guard = 2;
        throw std::runtime_error("half-way");
      },
      std::runtime_error);
  EXPECT_TRUE(value.poisoned());
  {
    auto guard = value.lock();
    EXPECT_TRUE(guard.poisoned());
    EXPECT_EQ(*guard, 2);  // later holders still reach the value
  }
  value.clear_poison();
  EXPECT_FALSE(value.lock().poisoned());
}

// A guard taken and released while another exception unwinds is a normal use.
struct LocksWhileUnwinding {
  Poisonable<int>& value;
  // The guard is a temporary, so it is taken and released within this statement, with the
  // exception already in flight at both moments.
  ~LocksWhileUnwinding() { *value.lock() += 1; }
};

TEST(Poisonable, LockingDuringUnwindingIsNotAFailure) {
  Poisonable<int> value(0);
  try {
    LocksWhileUnwinding locker{value};
    throw std::runtime_error("elsewhere");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(*value.lock(), 1);
  EXPECT_FALSE(value.poisoned());
}

TEST(Poisonable, HoldersExcludeEachOther) {
  Poisonable<std::vector<int>> values;
  {
    // The inner block joins the threads before the size is read.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&values] {
        for (int i = 0; i < 1000; ++i) values.lock()->push_back(i);
      });
    }
  }
  EXPECT_EQ(values.lock()->size(), 4000u);
}

}  // namespace
}  // namespace engine
