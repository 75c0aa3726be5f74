// The thumbnails kept in memory: least recently used out first under the byte bound, one entry per photo,
// an entry asked for under another version dropped, and each kept in a sealed file of its bytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pick_photo/service/pp_thumb_cache.h"

namespace {

// The bytes of the photo's entry of this version, read back from its file.
std::optional<QByteArray> kept(PpThumbCache& cache, std::int64_t imageId, const QByteArray& version) {
  const std::optional<PpCachedThumb> found = cache.find(imageId, version);
  if (!found) return std::nullopt;
  if (!found->file) return found->jpeg;
  struct stat status {};
  if (::fstat(found->file->get(), &status) != 0) return QByteArray("<no stat>");
  QByteArray bytes(static_cast<qsizetype>(status.st_size), '\0');
  if (::pread(found->file->get(), bytes.data(), static_cast<std::size_t>(bytes.size()), 0) != bytes.size())
    return QByteArray("<short read>");
  return bytes;
}

TEST(PpThumbCacheTest, KeepsTheMostRecentlyUsedWithinTheByteBound) {
  PpThumbCache cache(10);
  cache.store(1, "v1", "aaaa");
  cache.store(2, "v1", "bbbb");
  EXPECT_EQ(kept(cache, 1, "v1"), QByteArray("aaaa"));  // now the most recently used
  cache.store(3, "v1", "cccc");
  EXPECT_EQ(kept(cache, 2, "v1"), std::nullopt);
  EXPECT_EQ(kept(cache, 1, "v1"), QByteArray("aaaa"));
  EXPECT_EQ(kept(cache, 3, "v1"), QByteArray("cccc"));
  EXPECT_EQ(cache.bytes(), 8);
  EXPECT_EQ(cache.size(), 2u);

  // A photo's new thumbnail takes its old one's place.
  cache.store(1, "v2", "a");
  EXPECT_EQ(kept(cache, 1, "v2"), QByteArray("a"));
  EXPECT_EQ(cache.bytes(), 5);
  // One larger than the whole bound is not kept, nor is the one it replaces.
  cache.store(3, "v2", QByteArray(11, 'x'));
  EXPECT_EQ(kept(cache, 3, "v1"), std::nullopt);
  EXPECT_EQ(kept(cache, 3, "v2"), std::nullopt);
  EXPECT_EQ(cache.bytes(), 1);
  EXPECT_EQ(cache.size(), 1u);
}

TEST(PpThumbCacheTest, AskedForAnotherVersionThePhotosEntryIsDropped) {
  PpThumbCache cache(100);
  cache.store(7, "old", "jpeg");
  cache.store(8, "old", "other");
  EXPECT_EQ(kept(cache, 7, "new"), std::nullopt);
  EXPECT_EQ(kept(cache, 7, "old"), std::nullopt);
  EXPECT_EQ(kept(cache, 8, "old"), QByteArray("other"));
  EXPECT_EQ(cache.bytes(), 5);
  EXPECT_EQ(cache.size(), 1u);
}

TEST(PpThumbCacheTest, AKeptThumbnailIsASealedFileThatNoHolderCanChange) {
  PpThumbCache cache(100);
  cache.store(1, "v1", "jpeg bytes");
  const std::optional<PpCachedThumb> found = cache.find(1, "v1");
  ASSERT_TRUE(found && found->file) << "kept as bytes, not as a file";
  EXPECT_TRUE(found->jpeg.isEmpty());
  const int fd = found->file->get();
  EXPECT_EQ(::fcntl(fd, F_GET_SEALS) & (F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL),
            F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
  EXPECT_EQ(::pwrite(fd, "X", 1, 0), -1);
  EXPECT_EQ(::ftruncate(fd, 2), -1);
  EXPECT_EQ(kept(cache, 1, "v1"), QByteArray("jpeg bytes"));
}

// Each file is a descriptor of the process: past the file bound thumbnails are kept as bytes, and a place
// freed by an entry that leaves goes to the next one stored.
TEST(PpThumbCacheTest, NoMoreEntriesHoldAFileThanTheFileBound) {
  PpThumbCache cache(100, 2);
  cache.store(1, "v1", "one");
  cache.store(2, "v1", "two");
  cache.store(3, "v1", "three");
  EXPECT_EQ(cache.files(), 2u);
  EXPECT_TRUE(cache.find(1, "v1")->file);
  EXPECT_TRUE(cache.find(2, "v1")->file);
  EXPECT_FALSE(cache.find(3, "v1")->file);
  EXPECT_EQ(kept(cache, 3, "v1"), QByteArray("three"));
  EXPECT_EQ(cache.find(1, "v2"), std::nullopt);  // the entry of another version leaves
  EXPECT_EQ(cache.files(), 1u);
  cache.store(4, "v1", "four");
  EXPECT_TRUE(cache.find(4, "v1")->file);
  EXPECT_EQ(kept(cache, 4, "v1"), QByteArray("four"));
  EXPECT_EQ(cache.files(), 2u);
}

}  // namespace
