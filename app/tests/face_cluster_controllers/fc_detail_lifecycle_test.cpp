// The detail controller's data: the delayed first load, refreshes driven by the project's change notices,
// and answers that arrive after the page has closed or the controller has gone.
#include <gtest/gtest.h>

#include <QStringList>

#include "face_cluster_controllers/fc_detail_fixture.h"
#include "support/database_hold.h"

namespace fc_detail_test {
namespace {

// Keeps the order of the models, so the comparisons below check the sorting of the rows as well as
// which rows are there.
QStringList pathsOf(const std::vector<ImageModel>& images) {
  QStringList paths;
  for (const ImageModel& image : images) paths << image.path;
  return paths;
}

// Both projects get a photo and a target person of their own, so a query or notice that mixed them
// up would change the expected paths and counts. The tests move the clock and emit the notices
// themselves; the controller's delayed first load does not run until a test advances the clock.
class DetailLifecycleTest : public DetailTest {
 protected:
  void SetUp() override {
    DetailTest::SetUp();
    projectId = addProject(QStringLiteral("毕业照"));
    otherProjectId = addProject(QStringLiteral("婚礼"));
    // The expected lists below follow from these values: new.jpg (200) comes before old.jpg (100),
    // and gone.jpg, added with the extra argument 1, is left out although its 300 is the highest.
    addImage(projectId, QStringLiteral("/p/old.jpg"), 100);
    addImage(projectId, QStringLiteral("/p/new.jpg"), 200);
    addImage(projectId, QStringLiteral("/p/gone.jpg"), 300, 1);
    addImage(otherProjectId, QStringLiteral("/o/a.jpg"), 400);
    addTargetPerson(projectId);
    addTargetPerson(otherProjectId);
  }

  // Inserts straight into the table and sends no notice, so a controller learns of the person only
  // through a load or through a notice that the test emits.
  void addTargetPerson(std::int64_t project) {
    exec(QStringLiteral("INSERT INTO fc_target_persons (project_id, name, created_at, updated_at) VALUES (%1, '甲', 1, 1)")
             .arg(project));
  }

  std::int64_t projectId = 0;
  std::int64_t otherProjectId = 0;
};

TEST_F(DetailLifecycleTest, StartsEmptyAndLoadsOnlyOnceTheInitDelayHasPassed) {
  // Set in the database alone, so that false before the load and true after it shows the flag
  // comes from the load.
  exec(QStringLiteral("UPDATE fc_projects SET is_file_name_auto_named = 1 WHERE id = %1").arg(projectId));
  auto controller = makeController(projectId);
  EXPECT_TRUE(controller->isLoading());
  EXPECT_TRUE(controller->images().empty());
  EXPECT_EQ(controller->targetPersonCount(), 0);
  EXPECT_FALSE(controller->isFileNameAutoNamed());
  EXPECT_FALSE(controller->clustering().isRunning());
  EXPECT_FALSE(controller->targetImport().isRunning());
  EXPECT_EQ(controller->clustering().progress(), 0);
  EXPECT_TRUE(controller->clustering().message().isEmpty());

  controller->onInit();
  QSignalSpy changes(controller.get(), &FcProjectDetailController::changed);
  // One millisecond short of the delay. Processing the events then gives a load that started too
  // early the chance to show itself through a signal.
  clock()->advanceBy(FcProjectDetailController::kInitDelayMs - 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(changes.count(), 0);
  EXPECT_TRUE(controller->isLoading());

  // Completes the delay exactly. The wait that follows goes by the loading state, not by a fixed
  // number of signals, so it holds however many notifications the load sends.
  clock()->advanceBy(1);
  while (controller->isLoading()) awaitChanged(*controller);
  EXPECT_EQ(pathsOf(controller->images()), (QStringList{"/p/new.jpg", "/p/old.jpg"}));
  EXPECT_EQ(controller->targetPersonCount(), 1);
  EXPECT_TRUE(controller->isFileNameAutoNamed());
  EXPECT_EQ(controller->project().name, QStringLiteral("毕业照"));
}

TEST_F(DetailLifecycleTest, RefreshOfAProjectThatIsGoneChangesNothing) {
  // No project row has this id; SetUp adds two projects and the test adds none.
  auto controller = makeController(987654);
  QSignalSpy changes(controller.get(), &FcProjectDetailController::changed);
  await(controller->refreshProject());
  EXPECT_EQ(changes.count(), 0);
  EXPECT_TRUE(controller->images().empty());

  // Unlike the plain refresh, the first load has to end the loading state even when it finds no
  // project, and it sends one notification so that the page can redraw.
  await(controller->initData());
  EXPECT_FALSE(controller->isLoading());
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(DetailLifecycleTest, ChangeNoticesRefreshOnlyForThisProject) {
  struct Case {
    const char* name;
    const char* event;
    QVariant payload;
    bool refreshes;
  };
  // A refresh needs both the right type and the right id. The last case carries this project's id
  // inside an export event, so it must be turned down for its type and not for a foreign id.
  const std::vector<Case> cases{
      {"imported here", "fc_images_imported", QVariant::fromValue<qint64>(projectId), true},
      {"deleted here", "fc_images_deleted", QVariant::fromValue<qint64>(projectId), true},
      {"imported elsewhere", "fc_images_imported", QVariant::fromValue<qint64>(otherProjectId), false},
      {"deleted elsewhere", "fc_images_deleted", QVariant::fromValue<qint64>(otherProjectId), false},
      {"no payload", "fc_images_deleted", QVariant(), false},
      {"not a project id", "fc_images_imported", QVariant::fromValue(FcExportProgressEvent{projectId, 1, {}, false}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = makeController(projectId);
    controller->onInit();
    // Added after onInit, whose first load still waits on a clock this test never advances. The
    // list can therefore be filled only by the refreshes below. The value 900 puts the new photo
    // ahead of the one with 200.
    const std::int64_t added = addImage(projectId, QStringLiteral("/p/added.jpg"), 900);
    QSignalSpy changes(controller.get(), &FcProjectDetailController::changed);
    events.emit(QString::fromLatin1(c.event), c.payload);
    // This refresh runs in all the cases and notifies once, which gives the cases without a
    // refresh of their own something to wait for. A notice that is accepted adds a second
    // notification, hence 2 or 1 below.
    await(controller->refreshProject());
    // The notice's own refresh may end after the awaited one: a step whose answer is ready when it is
    // awaited goes on at once, so the later refresh can pass the earlier one. Wait for its notification.
    const int expected = c.refreshes ? 2 : 1;
    while (changes.count() < expected) awaitChanged(*controller);
    EXPECT_EQ(pathsOf(controller->images()), (QStringList{"/p/added.jpg", "/p/new.jpg", "/p/old.jpg"}));
    EXPECT_EQ(changes.count(), expected);
    // Puts the table back to two visible photos for the next case. The close that follows takes
    // this controller's listeners off the shared event bus, so the next case is counted for its
    // own controller alone.
    exec(QStringLiteral("DELETE FROM fc_images WHERE id = %1").arg(added));
    await(controller->onClose());
  }
}

TEST_F(DetailLifecycleTest, TargetPersonNoticeShowsTheNewCountInTheNotificationThatFollows) {
  auto controller = makeController(projectId);
  controller->onInit();
  // SetUp has inserted one person for this project, so the count to be seen is 2.
  addTargetPerson(projectId);
  std::vector<std::int64_t> countsSeen;
  // Reads the count inside the handler: the new value must already be in place when the signal
  // goes out, not shortly afterwards.
  QObject::connect(controller.get(), &FcProjectDetailController::changed,
                   [&] { countsSeen.push_back(controller->targetPersonCount()); });

  // The foreign notice goes first, so a notification it caused would have the chance to show up as
  // an extra entry beside the single 2.
  events.emit(QStringLiteral("fc_target_persons_updated"), QVariant::fromValue<qint64>(otherProjectId));
  events.emit(QStringLiteral("fc_target_persons_updated"), QVariant::fromValue<qint64>(projectId));
  while (countsSeen.empty()) awaitChanged(*controller);  // a quick answer may have notified already
  EXPECT_EQ(countsSeen, (std::vector<std::int64_t>{2}));
  EXPECT_TRUE(controller->images().empty()) << "only the count is reloaded";
  await(controller->onClose());
}

TEST_F(DetailLifecycleTest, AnswersArrivingAfterTheCloseTouchNothing) {
  auto controller = makeController(projectId);
  QSignalSpy changes(controller.get(), &FcProjectDetailController::changed);
  // Holds the database back, so both calls below are still waiting for their answers when the
  // controller closes.
  test_support::DatabaseHold hold(database());
  QCoro::Task<> refresh = controller->refreshProject();
  QCoro::Task<> load = controller->initData();
  await(controller->onClose());
  hold.release();
  // The tasks must still come to an end after the close; their answers are dropped, but whoever
  // awaits them is not left hanging.
  await(std::move(refresh));
  await(std::move(load));
  EXPECT_EQ(changes.count(), 0);
  EXPECT_TRUE(controller->images().empty());
  EXPECT_EQ(controller->targetPersonCount(), 0);
  // Even the loading flag keeps its initial value: the late end of initData does not write it once
  // the controller is closed.
  EXPECT_TRUE(controller->isLoading());
}

TEST_F(DetailLifecycleTest, ClosingBeforeTheInitDelayCancelsTheFirstLoadAndUnsubscribes) {
  auto controller = makeController(projectId);
  controller->onInit();
  for (const char* name : {"fc_images_imported", "fc_images_deleted", "fc_target_persons_updated"}) {
    EXPECT_EQ(events.listenerCount(QString::fromLatin1(name)), 1) << name;
  }
  await(controller->onClose());
  // The timer of the initial delay is gone from the clock, so advancing it later could not start
  // the load.
  EXPECT_EQ(clock()->pendingTimers(), 0u);
  for (const char* name : {"fc_images_imported", "fc_images_deleted", "fc_target_persons_updated"}) {
    EXPECT_EQ(events.listenerCount(QString::fromLatin1(name)), 0) << name;
  }
  EXPECT_TRUE(controller->isClosed());
  EXPECT_TRUE(controller->isLoading());
}

TEST_F(DetailLifecycleTest, AnswersArrivingAfterTheControllerIsGoneAreDropped) {
  auto controller = makeController(projectId);
  test_support::DatabaseHold hold(database());
  // A write is started next to the two reads, to show that losing the controller drops answers but
  // not changes already asked for.
  QCoro::Task<> flag = controller->host().setFileNameAutoNamedFlag(true);
  QCoro::Task<> refresh = controller->refreshProject();
  QCoro::Task<> load = controller->initData();
  // Destroys the controller while all three coroutines are suspended. From here on none of them
  // may reach into it when it resumes.
  controller.reset();
  hold.release();
  await(std::move(refresh));
  await(std::move(load));
  await(std::move(flag));
  // The value was 0 or unset before the call and is 1 now, so the write was carried out without
  // the controller.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_file_name_auto_named FROM fc_projects WHERE id = %1").arg(projectId)), 1);
}

}  // namespace
}  // namespace fc_detail_test
