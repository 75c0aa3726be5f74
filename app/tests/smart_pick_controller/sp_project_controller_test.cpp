// The smart pick project list on a real database: newest first with each project's two oldest photos as its
// cover, creation put first with no cover, the page's change notice that rereads one card, and deletion and
// renaming through the list.
#include <QDir>
#include <gtest/gtest.h>

#include <memory>

#include "smart_pick/controller/sp_project_controller.h"
#include "smart_pick/data/sp_image_repository.h"
#include "support/tool_project_fixture.h"

namespace {

// Builds the controller on the fixture's database and clock. Projects and photos are written past
// the controller, so what it shows must come from its own reading or from a notice on `events`.
class SpProjectControllerTest : public test_support::ToolProjectFixture {
 protected:
  SpProjectControllerTest() : ToolProjectFixture("sp_projects") {}

  void SetUp() override {
    ToolProjectFixture::SetUp();
    images = std::make_unique<SpImageRepository>(database(), clock());
    controller = std::make_unique<SpProjectController>(SpProjectControllerDeps{
        .database = database(), .events = events, .clock = clock(), .debugLog = [this](const QString& line) {
          logs << line;
        }});
  }
  void TearDown() override {
    // Pending work is finished before the controller is destroyed, and the controller goes before
    // the base class tears down, because it was built on the base's database.
    settle();
    controller.reset();
    ToolProjectFixture::TearDown();
  }
  void settle() { await(controller->idle()); }

  // Inserts the row directly so that the test picks `created_at`, which decides the order of the
  // list. The id is read inside the same write, before another insert could change it.
  std::int64_t addProject(const QString& name, std::int64_t createdAt) {
    return write([&](SqliteConnection& db) {
      db.prepare("INSERT INTO sp_projects (name, path, settings_json, created_at, updated_at) VALUES (?, ?, '{}', ?, ?)")
          .bind(1, name)
          .bind(2, folder(name))
          .bind(3, createdAt)
          .bind(4, createdAt)
          .run();
      return db.lastInsertRowId();
    });
  }
  // Goes through the repository, so the controller is not told. The order of `names` matters,
  // since the cover takes the two oldest photos.
  void addPhotos(std::int64_t projectId, const QStringList& names) {
    QList<QVariantMap> rows;
    for (const QString& name : names) rows.append({{QStringLiteral("path"), QStringLiteral("/shots/") + name}});
    await(images->batchInsertImages(rows, projectId));
  }
  // A project without an entry and one with an empty entry both give an empty list. A test that
  // needs to tell them apart has to look at `projectImages()` itself.
  std::vector<QString> cover(std::int64_t projectId) const {
    const auto found = controller->projectImages().find(projectId);
    return found == controller->projectImages().end() ? std::vector<QString>{} : found->second;
  }
  QStringList listedNames() const {
    QStringList names;
    for (const SpProject& project : controller->projects()) names << project.name;
    return names;
  }

  EventBus events;
  std::unique_ptr<SpImageRepository> images;
  std::unique_ptr<SpProjectController> controller;
  QStringList logs;
};

TEST_F(SpProjectControllerTest, TheListIsNewestFirstWithTwoOldestPhotosPerCard) {
  const std::int64_t older = addProject(QStringLiteral("婚礼"), 1);
  const std::int64_t newer = addProject(QStringLiteral("毕业照"), 2);
  // With three photos the limit of two shows: c.jpg is the youngest and stays off the cover.
  addPhotos(older, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
  controller->onInit();
  settle();
  EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("毕业照"), QStringLiteral("婚礼")}));
  EXPECT_EQ(cover(older), (std::vector<QString>{QStringLiteral("/shots/a.jpg"), QStringLiteral("/shots/b.jpg")}));
  EXPECT_TRUE(cover(newer).empty());
  EXPECT_FALSE(controller->isLoading());
  EXPECT_TRUE(logs.isEmpty());
}

TEST_F(SpProjectControllerTest, AChangeNoticeRereadsThatCardAndItsCover) {
  const std::int64_t id = addProject(QStringLiteral("外景"), 1);
  controller->onInit();
  settle();
  addPhotos(id, {QStringLiteral("x.jpg")});
  // Until this notice the controller still holds the project as it was read before the photo was
  // added.
  events.emit("sp_project_updated", QVariant::fromValue<qlonglong>(id));
  settle();
  EXPECT_EQ(controller->projects().front().totalPhotoCount, 1);
  EXPECT_EQ(cover(id), std::vector<QString>{QStringLiteral("/shots/x.jpg")});
  controller->onClose();
  // y.jpg is in the database, so a reread would give a total of 2. The total staying at 1 shows
  // that the notice was not acted on after `onClose`.
  addPhotos(id, {QStringLiteral("y.jpg")});
  events.emit("sp_project_updated", QVariant::fromValue<qlonglong>(id));
  settle();
  EXPECT_EQ(controller->projects().front().totalPhotoCount, 1) << "no notices after closing";
}

TEST_F(SpProjectControllerTest, CreatedProjectsComeFirstAndDeletedOnesLeaveWithTheirCover) {
  const std::int64_t old = addProject(QStringLiteral("旧"), 1);
  addPhotos(old, {QStringLiteral("o.jpg")});
  controller->onInit();
  settle();
  clock()->advanceBy(100);
  const std::optional<SpProject> created =
      await(controller->createProject(QStringLiteral("新"), SpSmartPickSettings{}.copyWith({.blurEnabled = false})));
  ASSERT_TRUE(created.has_value());
  // Blur is switched off in the settings passed in, so a project that came back with default
  // settings would fail here.
  EXPECT_FALSE(created->settings().blurEnabled);
  EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("新"), QStringLiteral("旧")}));
  // Creating a project also makes its folder on disk, not just its row.
  EXPECT_TRUE(QDir(created->path).exists());

  // The new name must show at once and in the same place: the project stays first in the list.
  await(controller->renameProject(created->id, QStringLiteral("改名")));
  EXPECT_EQ(listedNames().front(), QStringLiteral("改名"));
  await(controller->deleteProject(old));
  EXPECT_EQ(listedNames(), QStringList{QStringLiteral("改名")});
  // Checks the map entry itself, because `cover` would return an empty list even if an empty entry
  // had been left behind.
  EXPECT_EQ(controller->projectImages().count(old), 0u);
}

}  // namespace
