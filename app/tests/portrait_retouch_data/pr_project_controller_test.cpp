// The retouch project list on a real database and real folders: the list newest first with each project's
// first photos, creation, renaming, deletion under the loading overlay, and the change notices that
// recount and reread one project.
#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "page/component/common/view_util_loading.h"
#include "portrait_retouch/controller/pr_project_controller.h"
#include "portrait_retouch/data/pr_image_repository.h"
#include "portrait_retouch/data/pr_project_repository.h"
#include "pr_project_fixture.h"
#include "support/database_hold.h"

namespace {

class PrProjectControllerTest : public pr_test::PrProjectFixture {
 protected:
  void SetUp() override {
    PrProjectFixture::SetUp();
    // The tests write photos through a repository of their own, behind the controller's back. It
    // learns of them from a notice or a reload.
    images = std::make_unique<PrImageRepository>(database(), clock());
    controller = std::make_unique<PrProjectController>(PrProjectControllerDeps{
        .database = database(),
        .events = events,
        .clock = clock(),
        .debugLog = [this](const QString& line) { logs << line; },
    });
  }
  void TearDown() override {
    // Work still in flight would otherwise be left suspended on the closed database.
    settle();
    // The controller goes while the log list it writes to still exists. That list is declared
    // after it and would otherwise be destroyed first.
    controller.reset();
    PrProjectFixture::TearDown();
  }
  // Notices and the start set off work that nobody awaits, so a test has to wait here before it
  // looks at the results.
  void settle() { await(controller->idle()); }
  void start() {
    controller->onInit();
    settle();
  }

  // Imported one after another, so their order is the order given.
  void addPhotos(std::int64_t projectId, const QStringList& names) {
    for (const QString& name : names) {
      // Moving the clock before each insert gives the photos increasing times, so their order
      // doesn't rest on equal timestamps.
      clock()->advanceBy(1);
      await(images->addImage(projectId, QStringLiteral("/shots/") + name, 1));
    }
  }
  QStringList listedNames() const {
    QStringList names;
    for (const PrProject& project : controller->projects()) names << project.name;
    return names;
  }
  QStringList photoNames(std::int64_t projectId) const {
    QStringList names;
    // A project without photos has no entry in the map, so the lookup treats a missing key as an
    // empty list.
    const auto found = controller->projectImages().find(projectId);
    if (found == controller->projectImages().end()) return names;
    // dirName takes the last part of the path as text, here the file name, and never touches the
    // disk. The photo files don't have to exist.
    for (const PrImage& image : found->second) names << QDir(image.path).dirName();
    return names;
  }
  // The result refers to an element of the controller's list, so it should be read at once and not
  // kept across a reload.
  const PrProject& listed(std::int64_t projectId) const {
    for (const PrProject& project : controller->projects()) {
      if (project.id == projectId) return project;
    }
    // Something has to be returned after the failure is recorded, and the static object outlives
    // the call, so the reference stays valid.
    static const PrProject none;
    ADD_FAILURE() << "project " << projectId << " is not listed";
    return none;
  }

  // Declared before the controller that is handed it, so the bus outlives the controller.
  EventBus events;
  std::unique_ptr<PrImageRepository> images;
  std::unique_ptr<PrProjectController> controller;
  QStringList logs;
};

QStringList numberedPhotos(int count) {
  QStringList names;
  for (int i = 0; i < count; ++i) names << QStringLiteral("%1.jpg").arg(i);
  return names;
}

TEST_F(PrProjectControllerTest, StartLoadsTheListNewestFirstWithEachProjectsFirstNinePhotos) {
  // The times 1, 3 and 2 differ from the order of insertion, so a list sorted by id in either
  // direction would fail.
  const std::int64_t oldest = addRow(QStringLiteral("旧"), folder(QStringLiteral("旧")), 1);
  const std::int64_t newest = addRow(QStringLiteral("新"), folder(QStringLiteral("新")), 3);
  const std::int64_t middle = addRow(QStringLiteral("中"), folder(QStringLiteral("中")), 2);
  addPhotos(oldest, numberedPhotos(12));
  addPhotos(middle, {QStringLiteral("only.jpg")});
  std::vector<bool> changes;
  // Connected before the start, or the change to true could pass unseen. The recorded course must
  // be exactly one true followed by one false.
  QObject::connect(controller.get(), &PrProjectController::loadingChanged,
                   [&] { changes.push_back(controller->isLoading()); });
  controller->onInit();
  // The flag's course, not its state right after the start: a database that has answered before the load
  // awaits it lets the load end at once.
  settle();
  EXPECT_FALSE(controller->isLoading());
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  EXPECT_EQ(listedNames(), (QStringList{"新", "中", "旧"}));
  // Of the twelve photos, 0.jpg to 8.jpg are kept: the first nine imported, not the latest nine.
  EXPECT_EQ(photoNames(oldest), numberedPhotos(9));
  EXPECT_EQ(photoNames(middle), QStringList{"only.jpg"});
  EXPECT_EQ(controller->projectImages().count(newest), 0u) << "a project without photos has no entry";
  EXPECT_TRUE(logs.isEmpty());
}

TEST_F(PrProjectControllerTest, FailedLoadsClearTheLoadingFlag) {
  addRow(QStringLiteral("甲"), folder(QStringLiteral("甲")));
  // The photos cannot be read: the list still shows, and the failure is logged.
  exec(QStringLiteral("DROP TABLE pr_images"));
  start();
  EXPECT_EQ(listedNames(), QStringList{"甲"});
  // A failure to read the photos is swallowed and logged once, while a failure to read the list is
  // thrown to the caller. The two tables are dropped one after the other to tell these apart.
  ASSERT_EQ(logs.size(), 1);
  EXPECT_TRUE(logs.front().startsWith(QStringLiteral("加载项目封面失败: "))) << logs.front().toStdString();
  // The list cannot be read: the failure reaches the caller and the list keeps what it held.
  exec(QStringLiteral("DROP TABLE pr_projects"));
  EXPECT_ANY_THROW(await(controller->loadProjects()));
  EXPECT_FALSE(controller->isLoading());
  EXPECT_EQ(listedNames(), QStringList{"甲"});
}

TEST_F(PrProjectControllerTest, CreatePutsTheNewProjectFirstInAFreshFolderOfItsOwn) {
  addRow(QStringLiteral("旧"), folder(QStringLiteral("旧")));
  start();
  makeFolder(folder(QStringLiteral("婚礼")));  // a leftover of the older layout that no row names
  clock()->advanceBy(100);
  const std::optional<PrProject> created = await(controller->createProject(QStringLiteral("婚礼")));
  ASSERT_TRUE(created.has_value());
  // The folder is named after the row's id, not after the project: the row added above took id 1,
  // so this one is pr_2.
  EXPECT_EQ(created->path, folder(QStringLiteral("pr_2")));
  EXPECT_EQ(created->createdAt, nowMs());
  EXPECT_TRUE(QDir(created->path).exists());
  // Creation also clears away the unclaimed folder that bears the new project's name.
  EXPECT_FALSE(QDir(folder(QStringLiteral("婚礼"))).exists());
  EXPECT_EQ(listedNames(), (QStringList{"婚礼", "旧"}));
  EXPECT_EQ(controller->projects().front(), *created);
  EXPECT_EQ(controller->projectImages().count(created->id), 0u);

  // An older project called "pr_4" lives where the next project's folder would go: creation stops.
  addRow(QStringLiteral("pr_4"), folder(QStringLiteral("pr_4")));
  // The row just added took id 3, so the next project would get id 4 and the folder pr_4, which
  // that row already claims.
  EXPECT_THROW(await(controller->createProject(QStringLiteral("再建"))), PrProjectFolderTakenError);
  // The list is as before: the refused project isn't in it, and neither is the row written
  // directly, since nothing has read the table again.
  EXPECT_EQ(listedNames(), (QStringList{"婚礼", "旧"}));
}

TEST_F(PrProjectControllerTest, RenameStoresTheNameMovesAnOlderFolderAndReloadsTheList) {
  const std::int64_t nameBased = addRow(QStringLiteral("丙"), folder(QStringLiteral("丙")), 1);
  // The subfolder shows that the rename moves the folder with its content instead of making a new
  // empty one.
  makeFolder(folder(QStringLiteral("丙/xmp")));
  start();
  const std::optional<PrProject> idBased = await(controller->createProject(QStringLiteral("甲")));
  ASSERT_TRUE(idBased.has_value());
  addRow(QStringLiteral("外来"), folder(QStringLiteral("外来")), 0);  // written elsewhere meanwhile
  clock()->advanceBy(10);

  await(controller->renameProject(nameBased, QStringLiteral("丁")));
  // The renamed project has the latest update time yet stays second, so the order follows
  // creation, not the last change.
  EXPECT_EQ(listedNames(), (QStringList{"甲", "丁", "外来"})) << "the whole list is read again";
  EXPECT_EQ(listed(nameBased).path, folder(QStringLiteral("丁")));
  EXPECT_EQ(listed(nameBased).updatedAt, nowMs());
  EXPECT_TRUE(QDir(folder(QStringLiteral("丁/xmp"))).exists());
  EXPECT_FALSE(QDir(folder(QStringLiteral("丙"))).exists());

  await(controller->renameProject(idBased->id, QStringLiteral("乙")));
  EXPECT_EQ(listed(idBased->id).name, QStringLiteral("乙"));
  // A folder named after the id doesn't depend on the project's name, so it stays where it is.
  EXPECT_EQ(listed(idBased->id).path, idBased->path);
}

TEST_F(PrProjectControllerTest, DeleteRunsUnderTheOverlayAndDropsTheProjectItsPhotosAndFolder) {
  start();
  const std::optional<PrProject> kept = await(controller->createProject(QStringLiteral("留")));
  const std::optional<PrProject> gone = await(controller->createProject(QStringLiteral("删")));
  ASSERT_TRUE(kept && gone);
  addPhotos(gone->id, {QStringLiteral("a.jpg")});
  addPhotos(kept->id, {QStringLiteral("b.jpg")});
  // The photos went in without a notice, so the controller needs this reload before the deletion
  // has any listed photos to drop.
  await(controller->loadProjects());
  settle();
  // The overlay counter is shared by the whole process, so the checks compare with the value found
  // here and not with zero.
  const int before = ViewUtilLoading::referenceCount();

  // While the hold lasts the database doesn't answer, so the deletion stays pending and the
  // overlay can be looked at in the middle of it.
  test_support::DatabaseHold hold(database());
  auto deleting = controller->deleteProject(gone->id);
  // The overlay is up before the returned task is awaited: deleteProject runs up to its first wait
  // as soon as it is called.
  EXPECT_EQ(ViewUtilLoading::referenceCount(), before + 1);
  EXPECT_EQ(ViewUtilLoading::ui().message, QStringLiteral("正在删除项目…"));
  // Released before the await, which could otherwise never finish.
  hold.release();
  await(std::move(deleting));
  EXPECT_EQ(ViewUtilLoading::referenceCount(), before);
  EXPECT_EQ(listedNames(), QStringList{"留"});
  EXPECT_EQ(controller->projectImages().count(gone->id), 0u);
  EXPECT_EQ(photoNames(kept->id), QStringList{"b.jpg"});
  EXPECT_FALSE(QDir(gone->path).exists());
  // The remaining row is the kept project's photo, so the deletion took the other project's photo
  // rows along.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pr_images")), 1);

  // A failed deletion releases the overlay too, keeps the list and the photos, and reaches the caller.
  exec(QStringLiteral("CREATE TEMP TRIGGER keep_projects BEFORE DELETE ON pr_projects "
                      "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
  // The trigger aborts the DELETE inside the database, which leaves the row in place. The list
  // must then still match the table.
  EXPECT_ANY_THROW(await(controller->deleteProject(kept->id)));
  EXPECT_EQ(ViewUtilLoading::referenceCount(), before);
  EXPECT_EQ(listedNames(), QStringList{"留"});
  EXPECT_EQ(photoNames(kept->id), QStringList{"b.jpg"});
}

// Each notice carries a project id; the project is recounted, reread into its place and its photos reloaded.
struct NoticeCase {
  const char* title;
  const char* event;
  std::function<void(std::int64_t projectId)> change;  // made before the notice
  QString name;
  // The count expected in the listed project after the notice. The failing case expects 0 although
  // two photos exist, because the recount can't be stored.
  std::int64_t imageCount;
  QStringList photos;
  QString logStart;  // empty: nothing logged
};

TEST_F(PrProjectControllerTest, NoticesRecountRereadAndReloadTheProjectsPhotos) {
  // The trigger refuses any update of a project row, which is where the recount is stored. A
  // temporary trigger belongs to the connection that made it, so this works because exec and the
  // controller share one.
  const QString keepStats = QStringLiteral(
      "CREATE TEMP TRIGGER keep_stats BEFORE UPDATE ON pr_projects BEGIN SELECT RAISE(ABORT, 'locked'); END");
  const NoticeCase cases[] = {
      {"photos imported", "pr_images_imported",
       [this](std::int64_t id) { addPhotos(id, {QStringLiteral("new.jpg")}); }, QStringLiteral("项目"), 2,
       {"old.jpg", "new.jpg"}, {}},
      {"every photo deleted", "pr_images_deleted",
       [this](std::int64_t id) { exec(QStringLiteral("DELETE FROM pr_images WHERE project_id = %1").arg(id)); },
       QStringLiteral("项目"), 0, {}, {}},
      {"project updated", "pr_project_updated",
       [this](std::int64_t id) { exec(QStringLiteral("UPDATE pr_projects SET name = '改名' WHERE id = %1").arg(id)); },
       QStringLiteral("改名"), 1, {"old.jpg"}, {}},
      {"refresh failing", "pr_images_imported",
       [&](std::int64_t id) {
         // This photo does reach the table, yet the case expects old.jpg alone: once the recount
         // fails, the photos aren't reloaded either.
         addPhotos(id, {QStringLiteral("new.jpg")});
         exec(keepStats);
       },
       QStringLiteral("项目"), 0, {"old.jpg"}, QStringLiteral("刷新项目信息失败: ")},
  };
  start();
  for (const NoticeCase& testCase : cases) {
    SCOPED_TRACE(testCase.title);
    // The failing case leaves its trigger behind, and it would block the recount of a case that
    // came after it.
    exec(QStringLiteral("DROP TRIGGER IF EXISTS keep_stats"));
    exec(QStringLiteral("DELETE FROM pr_projects"));
    logs.clear();
    const std::int64_t other = addRow(QStringLiteral("别的"), folder(QStringLiteral("别的")), 1);
    const std::int64_t id = addRow(QStringLiteral("项目"), folder(QStringLiteral("项目")), 2);
    addPhotos(id, {QStringLiteral("old.jpg")});
    // The controller starts from a known list, so what differs later comes from the notice.
    await(controller->loadProjects());
    settle();
    ASSERT_EQ(listed(id).imageCount, 0) << "the count is stored only by a recount";
    testCase.change(id);
    // The step separates the notice from the import, so an update time equal to now shows that the
    // refresh wrote it.
    clock()->advanceBy(50);

    // The id travels as a 64-bit integer inside the variant. A payload of another kind is ignored,
    // as the next test shows with a text.
    events.emit(QString::fromLatin1(testCase.event), QVariant::fromValue(id));
    settle();
    EXPECT_EQ(listedNames(), (QStringList{testCase.name, "别的"}));
    EXPECT_EQ(listed(id).imageCount, testCase.imageCount);
    EXPECT_EQ(photoNames(id), testCase.photos);
    EXPECT_EQ(listed(other).updatedAt, 1) << "only the named project is touched";
    if (testCase.logStart.isEmpty()) {
      EXPECT_TRUE(logs.isEmpty()) << logs.join('\n').toStdString();
      EXPECT_EQ(listed(id).updatedAt, nowMs());
    } else {
      ASSERT_EQ(logs.size(), 1);
      EXPECT_TRUE(logs.front().startsWith(testCase.logStart)) << logs.front().toStdString();
      // The database's own message has to be part of the log line, not just the fixed opening
      // words.
      EXPECT_TRUE(logs.front().contains(QStringLiteral("locked"))) << logs.front().toStdString();
    }
  }
}

TEST_F(PrProjectControllerTest, NoticesAfterCloseOrWithoutAProjectIdChangeNothing) {
  const std::int64_t id = addRow(QStringLiteral("项目"), folder(QStringLiteral("项目")));
  start();
  addPhotos(id, {QStringLiteral("a.jpg")});
  // A photo was added just before, so a recount would give 1. The count staying 0 shows that the
  // notice was dropped.
  events.emit(QStringLiteral("pr_images_imported"), QVariant(QStringLiteral("not an id")));
  settle();
  EXPECT_EQ(listed(id).imageCount, 0);
  controller->onClose();
  for (const char* event : {"pr_project_updated", "pr_images_imported", "pr_images_deleted"}) {
    // This time the id is valid and the photo is in the table, so closing is the one thing that
    // keeps these three notices from being handled.
    events.emit(QString::fromLatin1(event), QVariant::fromValue(id));
  }
  settle();
  EXPECT_EQ(listed(id).imageCount, 0);
  EXPECT_TRUE(photoNames(id).isEmpty());
}

}  // namespace
