// The matting project list on a real database: the list newest first with each project's first nine photos,
// creation put first, and the tool's change notices that recount and reread one project.
#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

#include "pm_project_fixture.h"
#include "portrait_matting/controller/pm_project_controller.h"
#include "portrait_matting/data/pm_image_repository.h"

namespace {

// Drives the project list controller over a real database and event bus. Rows and photos are put
// into the database behind the controller's back, then onInit or an emitted event makes it read
// them, and settle waits for that reading before the lists are checked. Checks made without settle
// would see the state from before the reading.
class PmProjectControllerTest : public pm_test::PmProjectFixture {
 protected:
  void SetUp() override {
    PmProjectFixture::SetUp();
    images = std::make_unique<PmImageRepository>(database(), clock());
    controller = std::make_unique<PmProjectController>(PmProjectControllerDeps{
        .database = database(),
        .events = events,
        .clock = clock(),
        .debugLog = [this](const QString& line) { logs << line; },
    });
  }
  void TearDown() override {
    settle();
    // The controller goes before the fixture's teardown and while logs still exists: its debug
    // callback writes to logs, which is declared after it and would be destroyed first.
    controller.reset();
    PmProjectFixture::TearDown();
  }
  void settle() { await(controller->idle()); }

  void addPhotos(std::int64_t projectId, int count) {
    for (int i = 0; i < count; ++i) {
      // A clock step per photo gives them distinct times, so their order has no ties.
      clock()->advanceBy(1);
      await(images->addImage(projectId, QStringLiteral("/shots/%1.jpg").arg(i), 1));
    }
  }
  // A project without an entry and one with an empty entry both give an empty list here; tests
  // that care about the difference count the map's keys.
  QStringList coverNames(std::int64_t projectId) const {
    QStringList names;
    const auto found = controller->projectImages().find(projectId);
    if (found == controller->projectImages().end()) return names;
    // dirName is the last part of a path, so "/shots/3.jpg" gives "3.jpg".
    for (const PmImage& image : found->second) names << QDir(image.path).dirName();
    return names;
  }
  QStringList listedNames() const {
    QStringList names;
    for (const PmProject& project : controller->projects()) names << project.name;
    return names;
  }

  EventBus events;
  std::unique_ptr<PmImageRepository> images;
  std::unique_ptr<PmProjectController> controller;
  QStringList logs;
};

TEST_F(PmProjectControllerTest, TwentyPhotosGiveNineCoversAndAnEmptyProjectNone) {
  const std::int64_t full = addRow(QStringLiteral("满"), folder(QStringLiteral("满")), 1);
  const std::int64_t empty = addRow(QStringLiteral("空"), folder(QStringLiteral("空")), 2);
  addPhotos(full, 20);
  controller->onInit();
  settle();
  EXPECT_EQ(listedNames(), (QStringList{"空", "满"}));
  const QStringList expected{"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg", "8.jpg"};
  EXPECT_EQ(coverNames(full), expected);
  // The empty project has no entry at all, not an entry with no photos.
  EXPECT_EQ(controller->projectImages().count(empty), 0u);
  EXPECT_TRUE(logs.isEmpty());
}

TEST_F(PmProjectControllerTest, ChangeNoticesRecountAndRereadTheProject) {
  const std::int64_t id = addRow(QStringLiteral("甲"), folder(QStringLiteral("甲")));
  controller->onInit();
  settle();
  // One photo is added per pass, so the expected count goes 1, 2, 3 and a notice that is ignored
  // leaves the old number behind.
  for (const char* event : {"pm_images_imported", "pm_images_deleted", "pm_project_updated"}) {
    SCOPED_TRACE(event);
    addPhotos(id, 1);
    events.emit(QString::fromLatin1(event), QVariant::fromValue(id));
    settle();
    EXPECT_EQ(controller->projects().front().imageCount, queryInt(QStringLiteral("SELECT COUNT(*) FROM pm_images")));
    EXPECT_EQ(coverNames(id).size(), controller->projects().front().imageCount);
  }
  // After closing, notices no longer reach the list: the table holds four photos while the count
  // stays at 3.
  controller->onClose();
  addPhotos(id, 1);
  events.emit(QStringLiteral("pm_images_imported"), QVariant::fromValue(id));
  settle();
  EXPECT_EQ(controller->projects().front().imageCount, 3);
}

TEST_F(PmProjectControllerTest, CreatedProjectComesFirstAndDeletionDropsItsCovers) {
  const std::int64_t old = addRow(QStringLiteral("旧"), folder(QStringLiteral("旧")));
  addPhotos(old, 2);
  controller->onInit();
  settle();
  // Puts the new project's time after the old one's, so newest first has a single answer.
  clock()->advanceBy(100);
  const std::optional<PmProject> created = await(controller->createProject(QStringLiteral("新")));
  ASSERT_TRUE(created.has_value());
  EXPECT_EQ(listedNames(), (QStringList{"新", "旧"}));
  await(controller->deleteProject(old));
  EXPECT_EQ(listedNames(), QStringList{"新"});
  EXPECT_EQ(controller->projectImages().count(old), 0u);
}

}  // namespace
