// The inpaint project list on a real database: each of the editor's three notices recounts the named
// project and reads its covers again, a project missing from the list is not added, and a created or
// deleted project shows in the list and its covers at once.
#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

#include "inpaint/controller/ip_project_controller.h"
#include "inpaint/data/ip_image_repository.h"
#include "ip_project_fixture.h"

namespace {

// Runs the project controller against a real database and its own event bus. Tests change photos
// through a separate repository, which the controller does not notice by itself, then call notify,
// which emits an event and waits until the controller is idle. Only then do they compare the
// controller's list and cover map with the database. Creating and deleting go through the
// controller directly and need no notice.
class IpProjectControllerTest : public ip_test::IpProjectFixture {
 protected:
  void SetUp() override {
    IpProjectFixture::SetUp();
    images = std::make_unique<IpImageRepository>(database(), clock());
    controller = std::make_unique<IpProjectController>(IpProjectControllerDeps{
        .database = database(),
        .events = events,
        .clock = clock(),
        .debugLog = [this](const QString& line) { logs << line; },
    });
  }
  void TearDown() override {
    // Work still running may use the database, so it is finished before the controller goes and
    // the base fixture is torn down.
    await(controller->idle());
    // The controller's log callback writes to logs, which is declared after it and would be
    // destroyed first; resetting here ends the controller while logs still exists.
    controller.reset();
    IpProjectFixture::TearDown();
  }
  void notify(const char* event, std::int64_t projectId) {
    events.emit(QString::fromLatin1(event), QVariant::fromValue(projectId));
    await(controller->idle());
  }
  // A project without an entry in the map counts as 0 covers, the same as one with an empty list.
  std::size_t coverCount(std::int64_t projectId) const {
    const auto found = controller->projectImages().find(projectId);
    return found == controller->projectImages().end() ? 0 : found->second.size();
  }
  std::int64_t listedCount(std::int64_t projectId) const {
    for (const IpProject& project : controller->projects()) {
      if (project.id == projectId) return project.imageCount;
    }
    // Tells a project that is not listed apart from one listed with 0 photos.
    return -1;
  }

  EventBus events;
  std::unique_ptr<IpImageRepository> images;
  std::unique_ptr<IpProjectController> controller;
  QStringList logs;
};

TEST_F(IpProjectControllerTest, EachNoticeRecountsTheProjectAndRereadsItsCovers) {
  const std::int64_t id = addRow(QStringLiteral("甲"), folder(QStringLiteral("甲")));
  controller->onInit();
  await(controller->idle());
  EXPECT_EQ(coverCount(id), 0u);
  std::int64_t photo = 0;
  // Each round adds one photo before its notice, so the expected count is 1 and then 2, and photo
  // ends as the id of the second.
  for (const char* event : {"ip_images_imported", "ip_project_updated"}) {
    SCOPED_TRACE(event);
    photo = await(images->addImage(id, QStringLiteral("/shots/%1.jpg").arg(event), 1));
    notify(event, id);
    // Counting the whole table is enough because this is the only project with photos so far.
    EXPECT_EQ(listedCount(id), queryInt(QStringLiteral("SELECT COUNT(*) FROM ip_images")));
    EXPECT_EQ(coverCount(id), static_cast<std::size_t>(listedCount(id)));
  }
  await(images->deleteImage(photo));
  notify("ip_images_deleted", id);
  EXPECT_EQ(listedCount(id), 1);
  EXPECT_EQ(coverCount(id), 1u);
  EXPECT_TRUE(logs.isEmpty()) << logs.join('\n').toStdString();

  // A project added behind the list's back is recounted but not listed.
  const std::int64_t unlisted = addRow(QStringLiteral("外"), folder(QStringLiteral("外")));
  await(images->addImage(unlisted, QStringLiteral("/shots/x.jpg"), 1));
  notify("ip_images_imported", unlisted);
  EXPECT_EQ(listedCount(unlisted), -1);
  // The notice still updates the count stored in the row, although the list does not take the
  // project in.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT image_count FROM ip_projects WHERE id = %1").arg(unlisted)), 1);
}

TEST_F(IpProjectControllerTest, CreatedProjectComesFirstAndDeletionDropsItAndItsCovers) {
  const std::int64_t old = addRow(QStringLiteral("旧"), folder(QStringLiteral("旧")));
  await(images->addImage(old, QStringLiteral("/shots/a.jpg"), 1));
  controller->onInit();
  await(controller->idle());
  EXPECT_EQ(coverCount(old), 1u);
  // Gives the new project a later time than the old one, so that newest first has a clear answer.
  clock()->advanceBy(100);
  const std::optional<IpProject> created = await(controller->createProject(QStringLiteral("新")));
  ASSERT_TRUE(created.has_value());
  ASSERT_EQ(controller->projects().size(), 2u);
  EXPECT_EQ(controller->projects().front().id, created->id);
  await(controller->deleteProject(old));
  // Checked straight after the awaited call, with no event or idle wait in between.
  ASSERT_EQ(controller->projects().size(), 1u);
  EXPECT_EQ(controller->projects().front().id, created->id);
  EXPECT_EQ(controller->projectImages().count(old), 0u);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ip_images")), 0);
}

}  // namespace
