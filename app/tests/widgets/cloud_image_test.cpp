/*
 * Checks how an image URL becomes a thumbnail request and how downloaded bytes are kept on disk.
 * The URL tests call plain functions that read the image's size out of its dash-separated name.
 * The cache tests share a temporary folder and a hand-driven clock, so a second cache can open the
 * same files and entries can age without waiting.
 */
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/manual_clock.h"
#include "utils/cloud_image_disk_cache.h"
#include "utils/cloud_image_url.h"

namespace {

TEST(CloudImageUrlTest, AsksForTheShownWidthNeverMoreThanTheImage) {
  struct Case {
    const char* name;
    QString url;
    qreal width;
    qreal ratio;
    QString expected;
  };
  const QString host = QStringLiteral("https://img.example.test/a-b-800x600-c.jpg");
  // The requested width is width times ratio, cut to a whole number and capped at the image's own:
  // 500 * 2.0 = 1000 becomes 800, 300 * 2.0 stays 600 and 50.7 becomes 50. Without a size in the
  // part before the last dash there is nothing to cap with.
  const std::vector<Case> cases = {
      {"capped at the image's width", host, 500, 2.0, host + QStringLiteral("?imageMogr2/auto-orient/thumbnail/800x/q/80")},
      {"below the image's width", host, 300, 2.0, host + QStringLiteral("?imageMogr2/auto-orient/thumbnail/600x/q/80")},
      {"query gets &", host + QStringLiteral("?v=1"), 50, 1.0,
       host + QStringLiteral("?v=1&imageMogr2/auto-orient/thumbnail/50x/q/80")},
      {"truncated", QStringLiteral("https://x.test/p.jpg"), 50.7, 1.0,
       QStringLiteral("https://x.test/p.jpg?imageMogr2/auto-orient/thumbnail/50x/q/80")},
      {"fewer than 3 parts never capped", QStringLiteral("https://x.test/a-10x10"), 500, 1.0,
       QStringLiteral("https://x.test/a-10x10?imageMogr2/auto-orient/thumbnail/500x/q/80")},
      {"size part not a size", QStringLiteral("https://x.test/a-b-c"), 500, 1.0,
       QStringLiteral("https://x.test/a-b-c?imageMogr2/auto-orient/thumbnail/500x/q/80")},
  };
  for (const Case& item : cases) {
    EXPECT_EQ(CommonUtil::scaleImageAtRatio(item.url, item.width, item.ratio), item.expected) << item.name;
  }
}

TEST(CloudImageUrlTest, SizePartAndShownHeight) {
  EXPECT_EQ(CommonUtil::getSizeStr(QStringLiteral("https://x.test/a-1080x1920-b.jpg")), QStringLiteral("1080x1920"));
  EXPECT_EQ(CommonUtil::getSizeStr(QStringLiteral("https://x.test/a.jpg")), QStringLiteral("720x720"));
  // The height is scaled to a width of 440, about 782.2 here. A name without a size counts as
  // 720x720, which gives 440 below.
  EXPECT_DOUBLE_EQ(CommonUtil::getPhotoHeight(QStringLiteral("https://x.test/a-1080x1920-b.jpg")), 1920 * 440.0 / 1080);
  EXPECT_DOUBLE_EQ(CommonUtil::getPhotoHeight(QStringLiteral("https://x.test/a.jpg")), 440);
}

class CloudImageDiskCacheTest : public testing::Test {
 protected:
  QTemporaryDir folder;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(CloudImageDiskCacheTest, KeepsBytesAcrossInstancesUntilStale) {
  {
    // The inner scope destroys this instance first, so the later hit has to come from the folder.
    CloudImageDiskCache cache(folder.path(), clock);
    ASSERT_TRUE(cache.store(QStringLiteral("u1"), QByteArray("one")));
  }
  CloudImageDiskCache reopened(folder.path(), clock);
  EXPECT_EQ(reopened.find(QStringLiteral("u1")), std::optional<QByteArray>(QByteArray("one")));
  EXPECT_EQ(reopened.find(QStringLiteral("u2")), std::nullopt);
  clock->advanceBy(CloudImageDiskCache::kStalePeriodMs);
  EXPECT_TRUE(reopened.find(QStringLiteral("u1")).has_value());
  // An entry exactly as old as the stale period is still a hit; one millisecond more makes it a
  // miss and leaves the cache empty.
  clock->advanceBy(1);
  EXPECT_EQ(reopened.find(QStringLiteral("u1")), std::nullopt);
  EXPECT_EQ(reopened.size(), 0);
}

TEST_F(CloudImageDiskCacheTest, DropsTheOldestBeyondItsLimit) {
  CloudImageDiskCache cache(folder.path(), clock, 2);
  for (const char* url : {"a", "b", "c"}) {
    ASSERT_TRUE(cache.store(QString::fromLatin1(url), QByteArray(url)));
    // Gives the three entries different store times, so that "a" is clearly the oldest.
    clock->advanceBy(1000);
  }
  EXPECT_EQ(cache.size(), 2);
  EXPECT_EQ(cache.find(QStringLiteral("a")), std::nullopt);
  EXPECT_TRUE(cache.find(QStringLiteral("b")).has_value());
  EXPECT_TRUE(cache.find(QStringLiteral("c")).has_value());
}

TEST_F(CloudImageDiskCacheTest, AMissingFileIsAMiss) {
  CloudImageDiskCache cache(folder.path(), clock);
  ASSERT_TRUE(cache.store(QStringLiteral("u"), QByteArray("x")));
  for (const QString& name : QDir(folder.path()).entryList(QDir::Files)) {
    // The .json files stay, so the cache's record outlives the bytes it points to.
    if (!name.endsWith(QStringLiteral(".json"))) QFile::remove(QDir(folder.path()).filePath(name));
  }
  EXPECT_EQ(cache.find(QStringLiteral("u")), std::nullopt);
}

}  // namespace
