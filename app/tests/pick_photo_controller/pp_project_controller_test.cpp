// The pick project list on a real database: the preset made before the first load, creation with the
// default preset, the change notices that recount one project, and deletion.
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

#include "pick_photo/controller/pp_project_controller.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/data/pp_state_error.h"
#include "pick_photo_data/pp_data_fixture.h"
#include "utils/event_bus.h"

namespace {

// Each test gets a controller wired to the fixture's database and clock and to a local event bus.
// The bus is declared before the controller, so by member order it also outlives it. Log lines
// land in `logs` through a lambda that captures the fixture.
class PpProjectControllerTest : public pp_test::PpDataFixture {
 protected:
  void SetUp() override {
    PpDataFixture::SetUp();
    // Construction and initialisation are kept apart: `onInit` runs in `start()`, so a test can
    // write its rows before the first load sees the tables.
    controller = std::make_unique<PpProjectController>(PpProjectControllerDeps{
        .database = database(),
        .events = events,
        .clock = clock(),
        .debugLog = [this](const QString& line) { logs << line; },
    });
  }
  // The order matters: outstanding work finishes first, then the controller goes, and the base
  // fixture that supplied its database and clock is torn down last.
  void TearDown() override {
    settle();
    controller.reset();
    PpDataFixture::TearDown();
  }
  // Work begun by a load or a notice may still be running when the call returns, so a test settles
  // before it reads the controller's state.
  void settle() { await(controller->idle()); }
  void start() {
    controller->onInit();
    settle();
  }
  QStringList listedNames() const {
    QStringList names;
    for (const PpProject& project : controller->projects()) names << project.name;
    return names;
  }
  // A project without an entry and one with an empty cover list both give 0, so a zero does not
  // tell the two apart.
  std::size_t coverCount(std::int64_t projectId) const {
    const auto found = controller->projectImages().find(projectId);
    return found == controller->projectImages().end() ? 0 : found->second.size();
  }

  EventBus events;
  std::unique_ptr<PpProjectController> controller;
  QStringList logs;
};

TEST_F(PpProjectControllerTest, AnEmptyPresetTableGetsTheDefaultPresetBeforeTheListLoads) {
  addProject(QStringLiteral("甲"), 1);
  start();
  // The query can do without a WHERE clause because the table holds a single row, which the count
  // after it confirms.
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM pp_pick_presets")), QStringLiteral("默认"));
  EXPECT_EQ(count(QStringLiteral("pp_pick_presets")), 1);
  EXPECT_EQ(listedNames(), QStringList{"甲"});
  EXPECT_FALSE(controller->isLoading());
  EXPECT_TRUE(logs.isEmpty()) << logs.join(u'\n').toStdString();
}

TEST_F(PpProjectControllerTest, ACreatedProjectComesFirstWithTheDefaultPresetsSettingsAndNoCovers) {
  const std::int64_t old = addProject(QStringLiteral("旧"), 1);
  addImage(old, QStringLiteral("a.jpg"));
  // The preset without the default mark is inserted first and has no packages. Taking the first
  // row instead of the marked one would leave the package query at the end without its row.
  addPreset(QStringLiteral("其他"));
  const std::int64_t chosenDefault = addPreset(QStringLiteral("主"), 1);
  addPresetPackage(chosenDefault, QStringLiteral("套餐"), 0);
  start();
  EXPECT_EQ(coverCount(old), 1u);

  clock()->advanceBy(100);
  // The third argument names the pick preset to copy from, and nullopt falls back to the one
  // marked as default. The fourth is stored as the project's `presetId`; 7 is kept although just
  // two presets were added.
  const std::optional<PpProject> created =
      await(controller->createProject(QStringLiteral("新"), QStringLiteral("/photos/new"), std::nullopt, 7));
  ASSERT_TRUE(created.has_value());
  EXPECT_EQ(created->presetId, 7);
  EXPECT_EQ(listedNames(), (QStringList{"新", "旧"}));
  EXPECT_EQ(coverCount(created->id), 0u);
  const QString where = QStringLiteral(" WHERE project_id = %1").arg(created->id);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pp_project_settings") + where), 1);
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM pp_project_upsell_package") + where), QStringLiteral("套餐"));
}

// The presets are deleted after `start()`, because the load fills an empty preset table and would
// put a default back.
TEST_F(PpProjectControllerTest, CreationWithoutAUsablePresetFailsAndWritesNoProject) {
  start();
  exec(QStringLiteral("DELETE FROM pp_pick_presets"));
  // Without an id the lookup needs a default preset, while 404 is an explicit id with no row; the
  // two failures carry different messages.
  const struct {
    std::optional<std::int64_t> presetId;
    const char* message;
  } cases[] = {{std::nullopt, "无选片预设"}, {404, "选片预设不存在"}};
  for (const auto& c : cases) {
    try {
      await(controller->createProject(QStringLiteral("x"), QStringLiteral("/photos/x"), c.presetId, std::nullopt));
      ADD_FAILURE() << "created without a preset";
    } catch (const PpStateError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  EXPECT_EQ(count(QStringLiteral("pp_projects")), 0);
  EXPECT_TRUE(listedNames().isEmpty());
}

TEST_F(PpProjectControllerTest, ProjectNoticesRecountTheCardAndCoverUnlistedProjectsWithoutListingThem) {
  const std::int64_t listed = addProject(QStringLiteral("甲"), 1);
  start();
  // Inserted straight into the database after the load and without a notice, so the controller's
  // list does not hold this project.
  const std::int64_t unlisted = addProject(QStringLiteral("乙"), 2);
  for (const char* event : {"pp_project_updated", "pp_images_imported", "pp_images_deleted"}) {
    SCOPED_TRACE(event);
    // Each round adds one photo per project, so the expected count runs 1, 2, 3 and an ignored
    // notice would leave it one behind. Status 1 makes the listed project's selected count grow
    // along with its image count.
    addImage(listed, QStringLiteral("%1.jpg").arg(QString::fromLatin1(event)), 1);
    addImage(unlisted, QStringLiteral("%1.jpg").arg(QString::fromLatin1(event)));
    events.emit(QString::fromLatin1(event), QVariant::fromValue(listed));
    events.emit(QString::fromLatin1(event), QVariant::fromValue(unlisted));
    settle();
    const std::int64_t photos = queryInt(QStringLiteral("SELECT COUNT(*) FROM pp_images WHERE project_id = %1").arg(listed));
    EXPECT_EQ(controller->projects().front().imageCount, photos);
    EXPECT_EQ(controller->projects().front().selectedCount, photos);
    EXPECT_EQ(coverCount(unlisted), static_cast<std::size_t>(photos));
  }
  EXPECT_EQ(listedNames(), QStringList{"甲"});

  // After closing, a fourth photo and its notice must leave the count at 3, although the row is in
  // the database.
  controller->onClose();
  addImage(listed, QStringLiteral("late.jpg"));
  events.emit(QStringLiteral("pp_images_imported"), QVariant::fromValue(listed));
  settle();
  EXPECT_EQ(controller->projects().front().imageCount, 3);
}

TEST_F(PpProjectControllerTest, DeletionDropsTheProjectAndItsCoversWhenItsFolderMustStay) {
  // The older project keeps its data in the name-based folder that the newer one of the same name resolves to
  // as well: deleting the newer one leaves that folder in place.
  const std::int64_t older = addProject(QStringLiteral("同名"), 1);
  writeFile(ppFolder(QStringLiteral("同名/watermark/wm_custom.png")), "older");
  start();
  clock()->advanceBy(10);
  const std::optional<PpProject> newer =
      await(controller->createProject(QStringLiteral("同名"), QStringLiteral("/photos/n"), std::nullopt, std::nullopt));
  ASSERT_TRUE(newer);
  addImage(newer->id, QStringLiteral("a.jpg"));
  // The photo was written behind the controller's back, so the notice is what brings its cover in.
  // The check for one cover gives the later zero its meaning.
  events.emit(QStringLiteral("pp_images_imported"), QVariant::fromValue(newer->id));
  settle();
  ASSERT_EQ(coverCount(newer->id), 1u);

  await(controller->deleteProject(newer->id));
  EXPECT_EQ(controller->projects().size(), 1u);
  EXPECT_EQ(controller->projects().front().id, older);
  EXPECT_EQ(coverCount(newer->id), 0u);
  EXPECT_TRUE(QFileInfo(ppFolder(QStringLiteral("同名/watermark/wm_custom.png"))).exists());
}

}  // namespace
