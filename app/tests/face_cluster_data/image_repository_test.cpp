// Photos of a project: newest import first, the nine newest per project card, marked photos left out,
// all-or-nothing imports and marking.
#include <gtest/gtest.h>

#include "face_cluster/data/image_repository.h"
#include "data/sqlite_database.h"
#include "fc_data_fixture.h"

namespace {

using fc_test::FcDataFixture;

// Keeps the order of the models, so one list comparison checks both which photos came back and in
// what order.
QStringList paths(const std::vector<ImageModel>& images) {
  QStringList list;
  for (const ImageModel& image : images) list << image.path;
  return list;
}

class ImageRepositoryTest : public FcDataFixture {
 protected:
  void SetUp() override {
    FcDataFixture::SetUp();
    _images = std::make_unique<ImageRepository>(database(), clock());
    _project = addProject(QStringLiteral("p"));
  }

  std::unique_ptr<ImageRepository> _images;
  std::int64_t _project = 0;
};

TEST_F(ImageRepositoryTest, ProjectPhotosComeNewestImportFirstWithoutMarkedOnes) {
  addImage(_project, QStringLiteral("/old.jpg"), 100);
  addImage(_project, QStringLiteral("/new.jpg"), 300);
  // This marked photo at 400 and the other project's photo at 500 are both newer than /new.jpg, so
  // either would head the list if it slipped through.
  addImage(_project, QStringLiteral("/gone.jpg"), 400, 1);
  addImage(_project, QStringLiteral("/mid.jpg"), 200);
  addImage(addProject(QStringLiteral("other")), QStringLiteral("/other.jpg"), 500);
  EXPECT_EQ(paths(await(_images->getProjectImages(_project))), (QStringList{"/new.jpg", "/mid.jpg", "/old.jpg"}));
}

TEST_F(ImageRepositoryTest, PreviewsHoldTheNineNewestPhotosOfEachProjectWithPhotos) {
  // The counter is both file name and import time, so keeping the nine newest of 12 leaves 12 down
  // to 4.
  for (int i = 1; i <= 12; ++i) addImage(_project, QStringLiteral("/%1.jpg").arg(i), i);
  const std::int64_t small = addProject(QStringLiteral("small"));
  addImage(small, QStringLiteral("/s.jpg"), 1);
  // Newer than /s.jpg but marked, so it must not take a place in the preview.
  addImage(small, QStringLiteral("/s-deleted.jpg"), 2, 1);
  const std::int64_t empty = addProject(QStringLiteral("empty"));

  // The empty project has no photos and 77 is no project here. Neither gets an entry, so a caller
  // cannot expect a key for each id it asked for.
  const auto previews = await(_images->getProjectsImagesLimit({_project, small, empty, 77}));
  ASSERT_EQ(previews.size(), 2U);
  EXPECT_EQ(paths(previews.at(_project)),
            (QStringList{"/12.jpg", "/11.jpg", "/10.jpg", "/9.jpg", "/8.jpg", "/7.jpg", "/6.jpg", "/5.jpg", "/4.jpg"}));
  EXPECT_EQ(paths(previews.at(small)), QStringList{"/s.jpg"});
  EXPECT_TRUE(await(_images->getProjectsImagesLimit({})).empty());
}

TEST_F(ImageRepositoryTest, PhotosWithoutDimensionsAreThoseMissingWidthOrHeight) {
  addImage(_project, QStringLiteral("/both.jpg"), 1, 0, 10, 20);
  // A width of 10 with no height: one missing value is enough to be listed. The marked photo below
  // lacks both and is still left out.
  addImage(_project, QStringLiteral("/no-height.jpg"), 1, 0, 10);
  addImage(_project, QStringLiteral("/none.jpg"), 1);
  addImage(_project, QStringLiteral("/deleted.jpg"), 1, 1);
  QStringList found = paths(await(_images->getImagesWithoutDimensions(_project)));
  // Sorted because the photos share import time 1, so the test does not rely on the order among
  // them.
  found.sort();
  EXPECT_EQ(found, (QStringList{"/no-height.jpg", "/none.jpg"}));

  const std::int64_t id = addImage(_project, QStringLiteral("/later.jpg"), 1);
  await(_images->updateImageDimensions(id, 640, 480));
  // Checks both columns in one number: 640 * 1000 + 480 = 640480. Swapped values would give
  // 480640, and a NULL in either column would make the whole sum NULL.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT width * 1000 + height FROM fc_images WHERE id = %1").arg(id)), 640480);
}

TEST_F(ImageRepositoryTest, AnImportSharesOneTimeKeepsRepeatsAndStoresMissingValuesAsNull) {
  // The same path comes twice and both rows stay, since an import does not merge repeats. The
  // empty optionals must arrive as SQL NULL, not as 0.
  await(_images->batchInsertImages({{QStringLiteral("/a.jpg"), 10, 20, 300},
                                    {QStringLiteral("/a.jpg"), std::nullopt, std::nullopt, std::nullopt}},
                                   _project));
  const std::vector<ImageModel> images = await(_images->getProjectImages(_project));
  ASSERT_EQ(images.size(), 2U);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(DISTINCT created_at) FROM fc_images")), 1);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT created_at FROM fc_images LIMIT 1")), nowMs());
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_images WHERE file_size IS NULL AND width IS NULL")), 1);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_images WHERE is_deleted = 0")), 2);
}

TEST_F(ImageRepositoryTest, AFailedImportStoresNothing) {
  // The trigger refuses only /bad.jpg, which stands second in the batch after an acceptable photo.
  // A count of 0 afterwards shows that the good row is not kept either.
  exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON fc_images WHEN NEW.path = '/bad.jpg' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  EXPECT_THROW(await(_images->batchInsertImages({{QStringLiteral("/a.jpg"), 1, 1, 1}, {QStringLiteral("/bad.jpg"), 1, 1, 1}},
                                                _project)),
               SqliteError);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_images")), 0);
}

TEST_F(ImageRepositoryTest, MarkingCountsTheRowsItChangedAndLeavesFacesAlone) {
  const std::int64_t a = addImage(_project, QStringLiteral("/a.jpg"));
  addImage(_project, QStringLiteral("/b.jpg"));
  addFace(a);
  EXPECT_EQ(await(_images->deleteImages({})), 0);
  // 404 matches no photo, so the result is 1: it counts rows changed, not ids passed in.
  EXPECT_EQ(await(_images->deleteImages({a, 404})), 1);
  EXPECT_EQ(paths(await(_images->getProjectImages(_project))), QStringList{"/b.jpg"});
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces")), 1);
  // Marking removes no row: /a.jpg has left the project listing but is still counted here, and its
  // face is still stored.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_images")), 2);
}

}  // namespace
