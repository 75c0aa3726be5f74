/*
 * Checks the table that lends arrays out under numeric ids and counts references to them. Creating
 * an entry gives one reference, retain adds one, and release and take each give one back; the
 * entry goes with the last. The codec uses the same table, so writing a handle creates an entry
 * and reading it back takes the reference out.
 */
#include "runtime/handle_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "bridge/codec.h"

namespace engine {
namespace {

std::shared_ptr<const bridge::Array2F32> make_array(float value) {
  auto array = std::make_shared<bridge::Array2F32>();
  array->rows = 1;
  array->cols = 1;
  array->values = {value};
  return array;
}

TEST(HandleTable, IdsStartAtOneAndWrapAfterTheLimit) {
  HandleTable table;
  EXPECT_EQ(table.create(make_array(1)), 1u);
  EXPECT_EQ(table.create(make_array(2)), 2u);
  // Frees id 1, which the wrap below hands out again; while still present it would make the last
  // create throw.
  ASSERT_TRUE(table.release(1));

  table.restart_ids_at(HandleTable::kWrapAfterId - 1);
  EXPECT_EQ(table.create(make_array(3)), 2147483599u);
  EXPECT_EQ(table.create(make_array(4)), 2147483600u);
  EXPECT_EQ(table.create(make_array(5)), 1u);
}

TEST(HandleTable, AnIdStillPresentIsNotHandedOutAgain) {
  HandleTable table;
  const auto kept = make_array(1);
  ASSERT_EQ(table.create(kept), 1u);
  table.restart_ids_at(HandleTable::kWrapAfterId);
  ASSERT_EQ(table.create(make_array(2)), HandleTable::kWrapAfterId);
  // The wrap leads back to id 1, which is in use. The table throws and neither overwrites that
  // entry nor moves on to id 2.
  EXPECT_THROW(table.create(make_array(3)), HandleTableFault);
  // The entry that was there is untouched.
  EXPECT_EQ(table.references(1), 1);
  EXPECT_EQ(table.take(1), kept);
}

TEST(HandleTable, RetainThenReleaseKeepsTheArrayAlive) {
  HandleTable table;
  std::weak_ptr<const bridge::Array2F32> watched;
  uint64_t id = 0;
  {
    auto array = make_array(1);
    watched = array;
    // Moving leaves the table as the only owner, so the weak pointer expires exactly when the
    // table lets go.
    id = table.create(std::move(array));
  }
  ASSERT_TRUE(table.retain(id));
  ASSERT_TRUE(table.release(id));
  EXPECT_FALSE(watched.expired());
  EXPECT_EQ(table.references(id), 1);
  ASSERT_TRUE(table.release(id));
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(table.references(id), 0);
}

TEST(HandleTable, TakingMovesOneReferenceOut) {
  HandleTable table;
  const auto array = make_array(1);
  const uint64_t id = table.create(array);
  ASSERT_TRUE(table.retain(id));
  EXPECT_EQ(table.take(id), array);
  EXPECT_EQ(table.references(id), 1);
  EXPECT_EQ(table.take(id), array);
  EXPECT_EQ(table.references(id), 0);
  EXPECT_THROW(table.take(id), HandleTableFault);
}

TEST(HandleTable, UnknownIdsAreRefused) {
  HandleTable table;
  EXPECT_FALSE(table.retain(5));
  EXPECT_FALSE(table.release(5));
  EXPECT_THROW(table.take(5), HandleTableFault);
}

TEST(HandleTable, HandlesCrossTheCodecThroughTheTable) {
  HandleTable table;
  const auto array = make_array(2.5f);

  bridge::BridgeWriter w(bridge::Direction::engine_to_app, &table);
  bridge::write(w, bridge::Array2F32Handle(array));
  const std::vector<uint8_t> sent(w.bytes().begin(), w.bytes().end());
  // Eight bytes of id, then the size hint 128 in four bytes, both with the lowest byte first.
  EXPECT_EQ(sent, (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0}));
  EXPECT_EQ(table.references(1), 1);

  // The way back carries the id alone, without the size hint.
  const std::vector<uint8_t> returned{1, 0, 0, 0, 0, 0, 0, 0};
  bridge::BridgeReader r(returned, bridge::Direction::app_to_engine, &table);
  EXPECT_EQ(bridge::read<bridge::Array2F32Handle>(r).array(), array);
  EXPECT_EQ(table.references(1), 0);

  bridge::BridgeWriter empty(bridge::Direction::engine_to_app, &table);
  EXPECT_THROW(bridge::write(empty, bridge::Array2F32Handle()), HandleTableFault);
}

TEST(HandleTable, ConcurrentRetainsAndReleasesBalance) {
  HandleTable table;
  const uint64_t id = table.create(make_array(1));
  {
    // The inner block joins the threads before the count is read. The creating reference is held
    // throughout, so no release can remove the entry.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&table, id] {
        for (int i = 0; i < 1000; ++i) {
          ASSERT_TRUE(table.retain(id));
          ASSERT_TRUE(table.release(id));
        }
      });
    }
  }
  EXPECT_EQ(table.references(id), 1);
}

TEST(HandleTable, TheProcessTableIsOne) { EXPECT_EQ(&process_handle_table(), &process_handle_table()); }

}  // namespace
}  // namespace engine
