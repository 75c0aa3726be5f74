// The preview cache: recency order, the photo on screen kept through eviction, and every value that leaves
// disposed exactly once.
#include <gtest/gtest.h>

#include <map>

#include "utils/preview_memory_lru.h"

namespace {

// A preview that counts its disposals in a ledger shared by the test.
class CountedPreview : public PreviewMemoryLruEntry {
 public:
  // The ledger is held by pointer, so it must outlive each preview that may still be disposed.
  CountedPreview(int id, std::map<int, int>& disposals) : _id(id), _disposals(&disposals) {}
  // Counts under the preview's own id, not its cache key. Destroying a copy or a moved-from value
  // adds nothing, because only this call counts.
  void dispose() override { ++(*_disposals)[_id]; }
  int id() const { return _id; }

 private:
  int _id;
  std::map<int, int>* _disposals;
};

class PreviewMemoryLruTest : public ::testing::Test {
 protected:
  void fill(int count) {
    for (int key = 1; key <= count; ++key) cache.put(key, CountedPreview(key, disposals));
  }

  std::map<int, int> disposals;
  std::optional<std::int64_t> onScreen;
  // Declared last and so destroyed first: a cache disposes what it still holds when it ends, and
  // those calls write to disposals.
  PreviewMemoryLru<CountedPreview> cache{[this] { return onScreen; }};
};

TEST_F(PreviewMemoryLruTest, TheEleventhPreviewEvictsTheLeastRecentlyUsed) {
  fill(10);
  ASSERT_NE(cache.get(1), nullptr);  // 1 becomes the most recent
  // The order is now 2 to 10, then 1. An eleventh entry exceeds the limit of ten, so 2 goes and 3
  // becomes the oldest.
  cache.put(11, CountedPreview(11, disposals));
  EXPECT_EQ(cache.size(), 10U);
  EXPECT_EQ(cache.get(2), nullptr);
  EXPECT_EQ(disposals, (std::map<int, int>{{2, 1}}));
  EXPECT_EQ(cache.keys().front(), 3);
}

TEST_F(PreviewMemoryLruTest, ThePhotoOnScreenIsNeverEvicted) {
  fill(10);
  // Key 1 is still the oldest here, but it is on screen, so the eviction passes to the next
  // oldest, 2.
  onScreen = 1;
  cache.put(11, CountedPreview(11, disposals));
  EXPECT_NE(cache.get(1), nullptr);
  EXPECT_EQ(cache.get(2), nullptr);
  EXPECT_EQ(disposals, (std::map<int, int>{{2, 1}}));
}

TEST_F(PreviewMemoryLruTest, StoringUnderAPresentKeyDisposesTheOldValueAndCountsOnce) {
  fill(3);
  // The new value has id 20 under key 2, so a ledger holding just id 2 proves that the old value
  // was disposed and the new one was not.
  cache.put(2, CountedPreview(20, disposals));
  EXPECT_EQ(cache.size(), 3U);
  EXPECT_EQ(disposals, (std::map<int, int>{{2, 1}}));
  ASSERT_NE(cache.get(2), nullptr);
  EXPECT_EQ(cache.get(2)->id(), 20);
  EXPECT_EQ(cache.keys().back(), 2);
}

TEST_F(PreviewMemoryLruTest, AMissChangesNothing) {
  fill(3);
  EXPECT_EQ(cache.get(9), nullptr);
  EXPECT_EQ(cache.keys(), (std::list<std::int64_t>{1, 2, 3}));
  EXPECT_TRUE(disposals.empty());
}

TEST_F(PreviewMemoryLruTest, RemoveClearAndTheCachesEndDisposeEachValueOnce) {
  fill(4);
  cache.remove(2);
  // Removing an absent key does nothing, and the later clear() does not dispose id 2 again.
  cache.remove(2);
  EXPECT_EQ(disposals, (std::map<int, int>{{2, 1}}));
  cache.clear();
  EXPECT_EQ(disposals, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
  EXPECT_EQ(cache.size(), 0U);
  {
    // The scope ends with 7 still stored, so its one disposal must come from the cache's
    // destructor.
    PreviewMemoryLru<CountedPreview> scoped([] { return std::nullopt; });
    scoped.put(7, CountedPreview(7, disposals));
  }
  EXPECT_EQ(disposals[7], 1);
}

}  // namespace
