// The thumbnails kept in memory: least recently used out first under the byte bound, one entry per photo,
// and an entry asked for under another version dropped.
#include <gtest/gtest.h>

#include "pick_photo/service/pp_thumb_cache.h"

namespace {

TEST(PpThumbCacheTest, KeepsTheMostRecentlyUsedWithinTheByteBound) {
  PpThumbCache cache(10);
  cache.store(1, "v1", "aaaa");
  cache.store(2, "v1", "bbbb");
  EXPECT_EQ(cache.find(1, "v1"), QByteArray("aaaa"));  // now the most recently used
  cache.store(3, "v1", "cccc");
  EXPECT_EQ(cache.find(2, "v1"), std::nullopt);
  EXPECT_EQ(cache.find(1, "v1"), QByteArray("aaaa"));
  EXPECT_EQ(cache.find(3, "v1"), QByteArray("cccc"));
  EXPECT_EQ(cache.bytes(), 8);
  EXPECT_EQ(cache.size(), 2u);

  // A photo's new thumbnail takes its old one's place.
  cache.store(1, "v2", "a");
  EXPECT_EQ(cache.find(1, "v2"), QByteArray("a"));
  EXPECT_EQ(cache.bytes(), 5);
  // One larger than the whole bound is not kept, nor is the one it replaces.
  cache.store(3, "v2", QByteArray(11, 'x'));
  EXPECT_EQ(cache.find(3, "v1"), std::nullopt);
  EXPECT_EQ(cache.find(3, "v2"), std::nullopt);
  EXPECT_EQ(cache.bytes(), 1);
  EXPECT_EQ(cache.size(), 1u);
}

TEST(PpThumbCacheTest, AskedForAnotherVersionThePhotosEntryIsDropped) {
  PpThumbCache cache(100);
  cache.store(7, "old", "jpeg");
  cache.store(8, "old", "other");
  EXPECT_EQ(cache.find(7, "new"), std::nullopt);
  EXPECT_EQ(cache.find(7, "old"), std::nullopt);
  EXPECT_EQ(cache.find(8, "old"), QByteArray("other"));
  EXPECT_EQ(cache.bytes(), 5);
  EXPECT_EQ(cache.size(), 1u);
}

}  // namespace
