// The pick projects the retouch tool makes through start-up's hand-off, on a real database: the project and its
// settings from the default preset, the project list told through its controller or by the project notice,
// a creation without a preset, and the page opened for the project made or read back.
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

#include <memory>
#include <semaphore>
#include <vector>

#include "database_hold.h"
#include "main/pp_pick_project_handoff.h"
#include "pick_photo/controller/pp_project_controller.h"
#include "pick_photo/data/pp_state_error.h"
#include "pick_photo_data/pp_data_fixture.h"
#include "routes/service_registry.h"
#include "utils/detached_tasks.h"
#include "utils/event_bus.h"

namespace {

class PpPickProjectHandoffTest : public pp_test::PpDataFixture {
 protected:
  void SetUp() override {
    PpDataFixture::SetUp();
    updates = events.on(QStringLiteral("pp_project_updated"),
                        [this](const QVariant& value) { updatedIds.push_back(value.toLongLong()); });
    handoff = makeHandoff();
  }
  void TearDown() override {
    // Detached reads may still use the database and the registry, so they are drained before
    // anything is taken down.
    EXPECT_TRUE(detached.drain(std::chrono::seconds(5)));
    handoff.reset();
    registry.reset();
    PpDataFixture::TearDown();
  }
  std::unique_ptr<PpPickProjectHandoff> makeHandoff() {
    return std::make_unique<PpPickProjectHandoff>(PpPickProjectHandoffDeps{
        .registry = [this]() -> ServiceRegistry& { return *registry; },
        .database = database(),
        .events = events,
        .detachedTasks = detached,
        .openPage = [this](const PpProject& project) { opened.push_back(project); },
        .clock = clock(),
    });
  }
  PpProjectController* registerProjectList() {
    // The registry owns the controller and the returned pointer is only borrowed. It is valid
    // until the registry is reset in TearDown.
    auto* listed = registry->put(std::make_unique<PpProjectController>(
        PpProjectControllerDeps{.database = database(), .events = events, .clock = clock(), .debugLog = {}}));
    // Waits for the list's first load, so that a project showing up later comes from the hand-off
    // and not from a late read.
    await(listed->idle());
    return listed;
  }
  QStringList listedNames(const PpProjectController& listed) const {
    QStringList names;
    for (const PpProject& project : listed.projects()) names << project.name;
    return names;
  }
  std::int64_t settingsRows(std::int64_t projectId) {
    return queryInt(QStringLiteral("SELECT COUNT(*) FROM pp_project_settings WHERE project_id = %1").arg(projectId));
  }

  EventBus events;
  EventSubscription updates;
  std::vector<std::int64_t> updatedIds;
  std::unique_ptr<ServiceRegistry> registry = std::make_unique<ServiceRegistry>();
  DetachedTasks detached;
  std::vector<PpProject> opened;
  std::unique_ptr<PpPickProjectHandoff> handoff;
};

TEST_F(PpPickProjectHandoffTest, WithTheProjectListOpenTheNewProjectIsListedFirstWithTheDefaultPresetsPackages) {
  addProject(QStringLiteral("旧"), 1);
  const std::int64_t preset = addPreset(QStringLiteral("主"), 1);
  addPresetPackage(preset, QStringLiteral("精修套餐"), 0);
  PpProjectController* listed = registerProjectList();
  // Drops whatever was announced during the preparation, so the check below sees only what the
  // creation itself sends.
  updatedIds.clear();

  // Gives the new project a later time than the old one, so its place at the front does not rest
  // on two equal times.
  clock()->advanceBy(100);
  const std::optional<std::int64_t> id =
      await(handoff->createProjectOnFolder(QStringLiteral("婚纱初修"), QStringLiteral("/exports/wedding")));
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(listedNames(*listed), (QStringList{"婚纱初修", "旧"}));
  EXPECT_EQ(listed->projects().front().id, *id);
  // With a list controller registered, the project reaches the list through it. A notice on the
  // event bus as well would make the list hear of the same project twice.
  EXPECT_TRUE(updatedIds.empty()) << "the list was told twice";
  EXPECT_EQ(settingsRows(*id), 1);
  // The package was added to the preset, so finding it under the new project shows that the
  // preset's packages were copied along with its settings.
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM pp_project_upsell_package WHERE project_id = %1").arg(*id)),
            QStringLiteral("精修套餐"));
  EXPECT_EQ(queryText(QStringLiteral("SELECT path FROM pp_projects WHERE id = %1").arg(*id)),
            QStringLiteral("/exports/wedding"));
}

TEST_F(PpPickProjectHandoffTest, WithoutTheProjectListTheNewProjectIsAnnouncedByItsId) {
  addPreset(QStringLiteral("主"), 1);
  const std::optional<std::int64_t> id =
      await(handoff->createProjectOnFolder(QStringLiteral("证件照"), QStringLiteral("/exports/id")));
  ASSERT_TRUE(id.has_value());
  // The whole vector is compared, so the notice must come exactly once and carry the new project's
  // id.
  EXPECT_EQ(updatedIds, std::vector<std::int64_t>{*id});
  EXPECT_EQ(settingsRows(*id), 1);
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM pp_projects WHERE id = %1").arg(*id)), QStringLiteral("证件照"));
}

TEST_F(PpPickProjectHandoffTest, WithoutAPresetNothingIsWrittenAndTheErrorSaysSo) {
  // The creation takes a different route when the project list is registered. Both routes must
  // fail in the same way, and the second pass adds the list to the same registry.
  for (const bool withList : {false, true}) {
    SCOPED_TRACE(withList ? "project list open" : "no project list");
    if (withList) registerProjectList();
    // With no preset left there is nothing to take the settings from, so the creation has to stop
    // before its first write.
    exec(QStringLiteral("DELETE FROM pp_pick_presets"));
    updatedIds.clear();
    try {
      await(handoff->createProjectOnFolder(QStringLiteral("x"), QStringLiteral("/exports/x")));
      // Reached only when nothing was thrown. The try block is written out because the message is
      // checked as well as the type.
      ADD_FAILURE() << "created without a preset";
    } catch (const PpStateError& error) {
      EXPECT_STREQ(error.what(), "无选片预设");
    }
    // A project without settings must not be left behind, and nobody may be told of one that was
    // not made.
    EXPECT_EQ(count(QStringLiteral("pp_projects")), 0);
    EXPECT_TRUE(updatedIds.empty());
  }
}

TEST_F(PpPickProjectHandoffTest, TheMadeProjectsPageOpensOnceWithTheProjectAsItWasReadBack) {
  addPreset(QStringLiteral("主"), 1);
  for (const bool withList : {false, true}) {
    SCOPED_TRACE(withList ? "project list open" : "no project list");
    if (withList) registerProjectList();
    opened.clear();
    // The two passes use different names and folders, so the second page cannot pass the checks
    // with the first pass's project.
    const QString name = withList ? QStringLiteral("乙") : QStringLiteral("甲");
    const std::optional<std::int64_t> id = await(handoff->createProjectOnFolder(name, QStringLiteral("/exports/") + name));
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(opened.empty()) << "opened before it was asked to";
    handoff->openProjectPage(*id);
    // The page is open as soon as the call returns, with no wait in between: the hand-off still
    // has the project it read back after making it. The exact count also rules out a second
    // opening.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().id, *id);
    EXPECT_EQ(opened.front().name, name);
    EXPECT_EQ(opened.front().path, QStringLiteral("/exports/") + name);
  }
}

TEST_F(PpPickProjectHandoffTest, AProjectMadeElsewhereIsReadBeforeItsPageOpensAndAMissingOneOpensNothing) {
  const std::int64_t stored = addProject(QStringLiteral("已有"), 1);
  {
    // The reads queue behind the hold, so nothing can have been read yet, however fast the database is.
    test_support::DatabaseHold hold(database());
    // The only project stored has the id before this one, so this id does not exist. It is asked
    // for first to show that a missing project neither opens a page nor stops the next request.
    handoff->openProjectPage(stored + 1);
    handoff->openProjectPage(stored);
    EXPECT_TRUE(opened.empty()) << "opened before the read";
  }
  // Both reads run as detached tasks. After the drain they have ended, so one opened page is the
  // final count and not a moment in between.
  ASSERT_TRUE(detached.drain(std::chrono::seconds(5)));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened.front().id, stored);
  EXPECT_EQ(opened.front().name, QStringLiteral("已有"));
}

TEST_F(PpPickProjectHandoffTest, AReadThatEndsAfterTheHandoffWentOpensNothing) {
  const std::int64_t stored = addProject(QStringLiteral("已有"), 1);
  // The database is kept busy until the hand-off is gone, so the read cannot end before that.
  std::binary_semaphore released(0);
  // This job occupies the database until the semaphore is released. It refers to the semaphore on
  // the stack, so it has to be awaited before the test returns.
  auto holding = database().run([&released](SqliteConnection&) {
    released.acquire();
    return 0;
  });
  handoff->openProjectPage(stored);
  // The order matters: the read is queued, the hand-off is destroyed, and only then may the
  // database go on. The read therefore always ends without its hand-off and has to notice that
  // before it opens a page.
  handoff.reset();
  released.release();
  EXPECT_EQ(await(std::move(holding)), 0);
  // Waits for the read itself to end. Without this, the empty list could just mean that it had not
  // finished yet.
  ASSERT_TRUE(detached.drain(std::chrono::seconds(5)));
  EXPECT_TRUE(opened.empty());
}

}  // namespace
