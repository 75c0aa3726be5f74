// Photos of best-group projects: their order, covers, path keys, inserts, deletion marks and stars.
#include <gtest/gtest.h>

#include "ogp_data_fixture.h"
#include "optimal_group_photo/data/ogp_image_repository.h"

namespace {

using ogp_test::OgpDataFixture;

// Runs the photo repository against the fixture's database and manual clock, with one project
// ready in each test. Rows are mostly added through fixture helpers or plain SQL, then read back
// through the repository, so that writing and reading are checked apart. Some checks go the other
// way and look at the stored column itself. The base SetUp has to run first, because the
// repository and the project are built on its database.
class OgpImageRepositoryTest : public OgpDataFixture {
 protected:
  void SetUp() override {
    OgpDataFixture::SetUp();
    _images = std::make_unique<OgpImageRepository>(database(), clock());
    _project = addProject(QStringLiteral("p"));
  }

  // Keeps the order of the photos, so comparing the result also checks the sorting.
  std::vector<std::int64_t> ids(const std::vector<OgpImageModel>& images) {
    std::vector<std::int64_t> out;
    for (const OgpImageModel& image : images) out.push_back(image.id);
    return out;
  }

  std::unique_ptr<OgpImageRepository> _images;
  std::int64_t _project = 0;
};

// Rows are added against the expected order. The numbers in names compare as numbers (1, 2, 10),
// and the folder plays no part: of the two x.jpg with time 3, the one in /c comes first because it
// was inserted first and has the lower id. The x.jpg with time 9 follows them despite its still
// lower id. Neither IMG_0 may appear, as one is marked deleted and the other belongs to another
// project.
TEST_F(OgpImageRepositoryTest, PhotosSortByNameThenTimeThenId) {
  const std::int64_t img10 = addImage(_project, QStringLiteral("/a/img_10.jpg"), 1);
  const std::int64_t img2 = addImage(_project, QStringLiteral("/a/IMG_2.jpg"), 1);
  const std::int64_t img1 = addImage(_project, QStringLiteral("/a/IMG_1.jpg"), 1);
  const std::int64_t sameLate = addImage(_project, QStringLiteral("/b/x.jpg"), 9);
  const std::int64_t sameEarlySecond = addImage(_project, QStringLiteral("/c/x.jpg"), 3);
  const std::int64_t sameEarlyFirst = addImage(_project, QStringLiteral("/a/x.jpg"), 3);
  addImage(_project, QStringLiteral("/a/IMG_0.jpg"), 1, true);
  const std::int64_t other = addProject(QStringLiteral("q"));
  addImage(other, QStringLiteral("/a/IMG_0.jpg"), 1);

  const std::vector<std::int64_t> expected{img1, img2, img10, sameEarlySecond, sameEarlyFirst, sameLate};
  EXPECT_EQ(ids(await(_images->getProjectImages(_project))), expected);
}

// Twelve photos go in from 12 down to 1, so insertion order would give the wrong nine. Sorting
// names as plain text would fail as well: 1, 10, 11, 12, 2 and so on would end the nine at IMG_6
// instead of IMG_9.
TEST_F(OgpImageRepositoryTest, CoversAreTheFirstNinePhotosOfEachProject) {
  for (int i = 12; i >= 1; --i) addImage(_project, QStringLiteral("/p/IMG_%1.jpg").arg(i));
  const std::int64_t small = addProject(QStringLiteral("small"));
  addImage(small, QStringLiteral("/s/a.jpg"));
  const std::int64_t empty = addProject(QStringLiteral("empty"));

  const auto covers = await(_images->getProjectsImagesLimit({_project, small, empty}));
  ASSERT_EQ(covers.size(), 2U);
  ASSERT_EQ(covers.at(_project).size(), 9U);
  EXPECT_TRUE(covers.at(_project).front().path.endsWith(QStringLiteral("IMG_1.jpg")));
  EXPECT_TRUE(covers.at(_project).back().path.endsWith(QStringLiteral("IMG_9.jpg")));
  EXPECT_EQ(covers.at(small).size(), 1U);
  // A project without photos has no entry at all, so callers must check for the key before using
  // at().
  EXPECT_FALSE(covers.contains(empty));
  EXPECT_TRUE(await(_images->getProjectsImagesLimit({})).empty());
}

// Ratings stay within 0 to 5: writing 7 stores 5, and writing -1 stores 0. The column is read
// directly as well, because the clamp on reading would otherwise hide a wrong stored value.
TEST_F(OgpImageRepositoryTest, StarRatingsAreClampedOnWriteAndRead) {
  const std::int64_t image = addImage(_project, QStringLiteral("/a.jpg"));
  struct Case {
    int written;
    std::int64_t stored;
  };
  for (const Case c : {Case{7, 5}, Case{-1, 0}, Case{3, 3}}) {
    await(_images->updateImageStarRating(image, c.written));
    EXPECT_EQ(queryInt(QStringLiteral("SELECT star_rating FROM ogp_images")), c.stored) << c.written;
    EXPECT_EQ(await(_images->getImageById(image, _project))->starRating, c.stored) << c.written;
  }
  // Goes around the repository to plant a value out of range, which the read has to bring down to
  // 5 by itself.
  exec(QStringLiteral("UPDATE ogp_images SET star_rating = 9"));
  EXPECT_EQ(await(_images->getImageById(image, _project))->starRating, 5);
}

// The photo id alone is not enough: the project id has to match too, and a row marked deleted
// counts as absent.
TEST_F(OgpImageRepositoryTest, ImageByIdLeavesOutOtherProjectsAndDeletedPhotos) {
  const std::int64_t image = addImage(_project, QStringLiteral("/a.jpg"));
  const std::int64_t deleted = addImage(_project, QStringLiteral("/b.jpg"), 0, true);
  EXPECT_TRUE(await(_images->getImageById(image, _project)).has_value());
  EXPECT_FALSE(await(_images->getImageById(image, _project + 1)).has_value());
  EXPECT_FALSE(await(_images->getImageById(deleted, _project)).has_value());
}

// The working path /a/./b/../c.jpg is stored as /a/c.jpg, while the source keeps its double slash.
// Reading sorts by name, so c.jpg is images[0] and raw.jpg is images[1]. An empty batch gives an
// empty id list.
TEST_F(OgpImageRepositoryTest, BatchInsertNormalisesWorkingPathsAndKeepsSourcesAsGiven) {
  clock()->advanceBy(5000);
  // This local list hides the fixture's ids() helper for the rest of the test.
  const std::vector<std::int64_t> ids = await(_images->batchInsertImages(
      {OgpImageEntry{QStringLiteral("/a/./b/../c.jpg"), std::nullopt, 10, 20, 300},
       OgpImageEntry{QStringLiteral("/p/.ogp_preview/raw.jpg"), QStringLiteral("/raw//x.CR2"), std::nullopt,
                     std::nullopt, std::nullopt}},
      _project));
  ASSERT_EQ(ids.size(), 2U);
  const std::vector<OgpImageModel> images = await(_images->getProjectImages(_project));
  ASSERT_EQ(images.size(), 2U);
  EXPECT_EQ(images[0].path, QStringLiteral("/a/c.jpg"));
  EXPECT_EQ(images[0].width, 10);
  EXPECT_EQ(images[0].fileSize, 300);
  EXPECT_EQ(images[0].createdAt, nowMs());
  EXPECT_EQ(images[1].sourcePath, QStringLiteral("/raw//x.CR2"));
  EXPECT_EQ(images[1].createdAt, images[0].createdAt);
  EXPECT_TRUE(await(_images->batchInsertImages({}, _project)).empty());
}

// Three live rows give four keys: a row with a source adds both its path and its source, and an
// empty source adds nothing. The photo marked deleted adds no key, so its path does not count as
// present.
TEST_F(OgpImageRepositoryTest, PathKeysHoldNormalisedPathsAndSources) {
  addImage(_project, QStringLiteral("/a/./x.jpg"));
  // Plain SQL is used here to plant a source that is not normalised and one that is empty text
  // rather than null.
  write([this](SqliteConnection& db) {
    db.prepare("INSERT INTO ogp_images (project_id, path, source_path, created_at) VALUES (?, '/c/w.jpg', '/r/../r/x.CR2', 0), "
               "(?, '/d/e.jpg', '', 0)")
        .bind(1, _project)
        .bind(2, _project)
        .run();
    return std::int64_t{0};
  });
  addImage(_project, QStringLiteral("/gone.jpg"), 0, true);
  const QSet<QString> keys = await(_images->getExistingUserImagePathKeys(_project));
  EXPECT_EQ(keys, (QSet<QString>{"/a/x.jpg", "/c/w.jpg", "/r/x.CR2", "/d/e.jpg"}));
}

// The count covers rows really marked: of a and the unknown id b + 100 only one is found, so the
// result is 1. Both rows stay in the table, and only the listing leaves out the marked one.
TEST_F(OgpImageRepositoryTest, DeletionMarksRowsAndCountsThem) {
  const std::int64_t a = addImage(_project, QStringLiteral("/a.jpg"));
  const std::int64_t b = addImage(_project, QStringLiteral("/b.jpg"));
  EXPECT_EQ(await(_images->deleteImages({})), 0);
  EXPECT_EQ(await(_images->deleteImages({a, b + 100})), 1);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_images")), 2);
  EXPECT_EQ(ids(await(_images->getProjectImages(_project))), (std::vector<std::int64_t>{b}));
}

}  // namespace
