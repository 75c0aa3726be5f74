// The photo list's filter and sort, its sort keys from the files, and its count and delete texts.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

#include "portrait_retouch/page/list/pr_photo_list_order.h"

namespace {

// Checks the photo list's pure logic, without a window: which photos are visible and in what
// order, where the sort keys come from, and the wording of counts and deletions. The order test
// builds photos and their keys in memory and compares lists of indices into the photo vector. The
// key test needs real files, since missing values are read from disk.
PrImage photo(std::int64_t id, const char* name) {
  return PrImage{.id = id, .projectId = 1, .path = QStringLiteral("/shots/") + QLatin1String(name)};
}

// Keys are stored by photo id, and `sizes` is read by position, so it needs one entry per photo.
// Both times stay 0, leaving only name and size to tell the photos apart.
std::map<std::int64_t, PrSortKeys> keysOf(const std::vector<PrImage>& photos, std::vector<std::int64_t> sizes) {
  std::map<std::int64_t, PrSortKeys> keys;
  for (std::size_t i = 0; i < photos.size(); ++i) {
    keys[photos[i].id] = PrSortKeys{.shootTimeMs = 0, .editTimeMs = 0, .sizeBytes = sizes[i],
                                    .baseName = QFileInfo(photos[i].path).fileName()};
  }
  return keys;
}

TEST(PrPhotoListOrderTest, FiltersAndSortsWithTiesInProjectOrderBothWays) {
  const std::vector<PrImage> photos = {photo(10, "IMG_10.jpg"), photo(11, "IMG_2.jpg"), photo(12, "IMG_3.jpg"),
                                       photo(13, "IMG_1.jpg")};
  // Two pairs of equal sizes: photos 0 and 2 have 5 bytes, photos 1 and 3 have 7.
  const auto keys = keysOf(photos, {5, 7, 5, 7});
  struct Case {
    const char* name;
    PrListOrder order;
    std::set<std::int64_t> edited;
    std::vector<int> expected;
  };
  // Expected values are positions, while `edited` holds ids. By name IMG_10 comes after IMG_3, as
  // numbers compare by value. Descending size gives 1, 3, 0, 2: the larger pair moves forward, but
  // within a pair the project order stays and is not reversed. Edited ids 10 and 12 are positions
  // 0 and 2, which sort by name to 2, 0.
  const std::vector<Case> cases = {
      {"names naturally", {PrListFilter::All, PrSortField::FileName, true}, {}, {3, 1, 2, 0}},
      {"names descending", {PrListFilter::All, PrSortField::FileName, false}, {}, {0, 2, 1, 3}},
      {"size ties ascending", {PrListFilter::All, PrSortField::FileSize, true}, {}, {0, 2, 1, 3}},
      {"size ties descending", {PrListFilter::All, PrSortField::FileSize, false}, {}, {1, 3, 0, 2}},
      {"edited only", {PrListFilter::Edited, PrSortField::FileName, true}, {10, 12}, {2, 0}},
      {"not edited", {PrListFilter::NotEdited, PrSortField::FileName, true}, {10, 12}, {3, 1}},
      {"edited with none edited", {PrListFilter::Edited, PrSortField::FileName, true}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(prVisibleOrder(photos, c.edited, c.order, keys), c.expected);
  }
}

TEST(PrPhotoListOrderTest, SortKeysComeFromStoredValuesElseTheFiles) {
  QTemporaryDir dir;
  const QString shot = dir.filePath(QStringLiteral("IMG_1.jpg"));
  QFile file(shot);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("12345");
  // Closing writes out the buffered five bytes before the size is read.
  file.close();
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("xmp")));
  // The sidecar is found by photo id, here 4; an empty file is enough to give an edit time.
  QFile(dir.filePath(QStringLiteral("xmp/4.xmp"))).open(QIODevice::WriteOnly);

  // A stored size of 0 counts as unknown, so the size is taken from the file.
  const PrSortKeys fromFiles = PrSortKeys::compute(PrImage{.id = 4, .path = shot, .fileSize = 0}, dir.path());
  EXPECT_EQ(fromFiles.sizeBytes, 5);
  EXPECT_GT(fromFiles.shootTimeMs, 0);
  EXPECT_GT(fromFiles.editTimeMs, 0);
  EXPECT_EQ(fromFiles.baseName, QStringLiteral("IMG_1.jpg"));
  const PrSortKeys stored =
      PrSortKeys::compute(PrImage{.id = 5, .path = shot, .fileSize = 99, .shootTimeMs = 1234}, dir.path());
  EXPECT_EQ(stored.sizeBytes, 99);
  EXPECT_EQ(stored.shootTimeMs, 1234);
  EXPECT_EQ(stored.editTimeMs, 0) << "never edited";
  // With neither stored values nor a file the keys fall back to 0 and nothing is thrown.
  const PrSortKeys missing = PrSortKeys::compute(PrImage{.id = 6, .path = dir.filePath(QStringLiteral("gone.jpg"))}, dir.path());
  EXPECT_EQ(missing.shootTimeMs, 0);
  EXPECT_EQ(missing.sizeBytes, 0);
}

TEST(PrPhotoListOrderTest, CountAndDeleteTexts) {
  EXPECT_EQ(prPhotoCountText(5, 0), QStringLiteral("共 5 张照片"));
  EXPECT_EQ(prPhotoCountText(5, 3), QStringLiteral("已选中 3 张 / 共 5 张"));
  EXPECT_EQ(prPhotoCountText(0, 0), QStringLiteral("共 0 张照片"));
  EXPECT_EQ(prDeleteSubject(true, 3), QStringLiteral("3 张照片"));
  EXPECT_EQ(prDeleteSubject(false, 3), QStringLiteral("该照片"));
  // A selection of one uses the same words as a photo outside the selection.
  EXPECT_EQ(prDeleteSubject(true, 1), QStringLiteral("该照片"));
}

}  // namespace
