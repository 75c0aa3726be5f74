/*
 * Checks a slot that holds one result until it is fetched: a second store replaces the first, take
 * empties the slot, and an empty slot answers with the error text given at construction.
 */
#include "runtime/held_result.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace engine {
namespace {

TEST(HeldResult, AStoredResultIsTakenOnce) {
  HeldResult<std::string> slot("no clustering result is available");
  slot.store("first");
  slot.store("second");
  EXPECT_EQ(slot.take(), std::string("second"));
  const auto again = slot.take();
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().text(), "no clustering result is available");
}

// A value whose move fails on demand, so that storing it fails while the slot is held.
struct Fragile {
  bool fails_to_move = false;
  Fragile() = default;
  explicit Fragile(bool fails) : fails_to_move(fails) {}
  Fragile(Fragile&& other) : fails_to_move(other.fails_to_move) {
    if (fails_to_move) throw std::runtime_error("move failed");
  }
  Fragile& operator=(Fragile&& other) {
    if (other.fails_to_move) throw std::runtime_error("move failed");
    return *this;
  }
};

TEST(HeldResult, AFailedStoreLeavesTheSlotReportingItsPoisonedLock) {
  HeldResult<Fragile> slot("no result");
  EXPECT_THROW(slot.store(Fragile(true)), std::runtime_error);
  // This store does not throw, yet take still reports the poisoned lock: one failed store marks
  // the slot, and a later good value does not clear the mark.
  slot.store(Fragile(false));
  const auto taken = slot.take();
  ASSERT_FALSE(taken.has_value());
  EXPECT_EQ(taken.error().text(), kPoisonedResultSlot);
}

}  // namespace
}  // namespace engine
