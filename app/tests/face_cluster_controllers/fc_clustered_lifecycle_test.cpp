// The clustered-view controller over its life: reloads, the events it hears, answers that arrive after it
// closed, new persons, the person list's scroll and the scene tabs of a scene-split project.
#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantMap>

#include "support/database_hold.h"
#include "fc_clustered_controller_fixture.h"

namespace fc_test {
namespace {

class FcClusteredLifecycle : public FcClusteredFixture {
 protected:
  static QStringList toList(const std::vector<QString>& values) { return QStringList(values.begin(), values.end()); }
};

TEST_F(FcClusteredLifecycle, AReloadSortsByPhotoCountAndShowsTheFirstPerson) {
  std::unique_ptr<FcClusteredController> controller = openController();
  std::vector<std::int64_t> ids;
  for (const ClusterModel& cluster : controller->allClusters()) ids.push_back(cluster.id);
  // I0 has 100 photos and P7 only 10, yet I0 comes later: isolated clusters follow the persons
  // whatever their count.
  EXPECT_EQ(toList(labels(ids)), (QStringList{"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "I0", "I1", "I2"}));
  EXPECT_EQ(controller->sortType(), ClusterSortType::imageCount);
  EXPECT_EQ(controller->sortOrder(), ClusterSortOrder::descending);
  EXPECT_EQ(controller->lastSelectedClusterId(), personIds[0]);
  EXPECT_EQ(toList(imageNames(controller->clusterImages())), QStringList{"P0.jpg"});
  EXPECT_FALSE(controller->isLoading());
  // Names such as P0 carry no number in the default-name pattern, so numbering starts at 1.
  EXPECT_EQ(controller->getNextDefaultClusterName(), QStringLiteral("人物1"));

  // Ascending order reverses the persons only. The isolated clusters stay I0, I1, I2, although by
  // count I0 would now be the last.
  controller->setSort(ClusterSortType::imageCount, ClusterSortOrder::ascending);
  EXPECT_EQ(label(controller->clusters().front().id), QStringLiteral("P7"));
  EXPECT_EQ(label(controller->allClusters().back().id), QStringLiteral("I2"));
}

TEST_F(FcClusteredLifecycle, AProjectWithOnlyIsolatedClustersHasNoPersonSelected) {
  // Runs before the controller is opened, so its first load already finds no confirmed person. All
  // 8 + 3 clusters are then isolated.
  exec(QStringLiteral("UPDATE fc_clusters SET is_isolated = 1"));
  std::unique_ptr<FcClusteredController> controller = openController();
  EXPECT_TRUE(controller->clusters().empty());
  EXPECT_EQ(controller->isolatedClusters().size(), static_cast<std::size_t>(kPersons + kIsolated));
  EXPECT_FALSE(controller->currentCluster());
  EXPECT_TRUE(controller->clusterSelectionOrder().empty());
}

TEST_F(FcClusteredLifecycle, ChangeEventsOfThisProjectReloadAndReturnToTheFirstPerson) {
  struct Case {
    const char* event;
    std::optional<QVariant> payload;  // none: this project's id
    bool reloads;
  };
  // The refused cases each break one condition: an id that is not this project's, a payload that
  // is no number, and an event that does not cause a reload even with the right id.
  const std::vector<Case> cases = {
      {"fc_clusters_updated", std::nullopt, true},
      {"fc_images_imported", std::nullopt, true},
      {"fc_project_updated", std::nullopt, true},
      {"fc_clusters_updated", QVariant::fromValue<qint64>(-5), false},
      {"fc_project_updated", QVariant(QStringLiteral("not a number")), false},
      {"fc_project_cover_updated", std::nullopt, false},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.event);
    std::unique_ptr<FcClusteredController> controller = openController();
    // Selection and sort are moved away from their defaults, so a reload shows by resetting them:
    // P4 becomes P0 and ascending becomes descending. Without this a missing reload would look the
    // same as a completed one.
    await(controller->toggleClusterSelection(person(*controller, 4), false));
    controller->setSort(ClusterSortType::confidence, ClusterSortOrder::ascending);
    const QVariant payload = testCase.payload.value_or(QVariant::fromValue<qint64>(projectId));
    events.emit(QString::fromLatin1(testCase.event), payload);
    // Read straight after emit with no event loop in between, so the flag must already be raised
    // while the event is being delivered.
    EXPECT_EQ(controller->isLoading(), testCase.reloads);
    waitUntilLoaded(*controller);
    // Where no reload is expected the wait above returns at once. Draining lets answers still on
    // their way arrive before the selection is compared.
    drainDatabase();
    EXPECT_EQ(toList(labels(controller->clusterSelectionOrder())), QStringList{testCase.reloads ? "P0" : "P4"});
    EXPECT_EQ(controller->sortOrder(), testCase.reloads ? ClusterSortOrder::descending : ClusterSortOrder::ascending);
  }
}

TEST_F(FcClusteredLifecycle, AReloadAfterTheShownPersonWasDeletedShowsTheFirstRemainingOne) {
  std::unique_ptr<FcClusteredController> controller = openController();
  // The row is deleted directly in the database, so the controller learns of it only through the
  // event below.
  exec(QStringLiteral("DELETE FROM fc_clusters WHERE id = %1").arg(personIds[0]));
  events.emit(QStringLiteral("fc_clusters_updated"), QVariant::fromValue<qint64>(projectId));
  waitUntilLoaded(*controller);
  EXPECT_EQ(toList(labels(controller->clusterSelectionOrder())), QStringList{"P1"});
  EXPECT_EQ(controller->clusters().size(), static_cast<std::size_t>(kPersons - 1));
}

TEST_F(FcClusteredLifecycle, AReloadFailureReachesTheUncaughtErrorHandlerAndClearsTheLoadingFlag) {
  std::unique_ptr<FcClusteredController> controller = openController();
  std::vector<QString> errors;
  // Without a handler of its own the test could not see the failure, since the reload is started
  // by an event and leaves no task to await.
  controller->setUncaughtErrorHandler([&errors](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& exception) {
      errors.push_back(QString::fromUtf8(exception.what()));
    }
  });
  // The first load has already succeeded. With the table renamed, the queries of the next reload
  // fail.
  exec(QStringLiteral("ALTER TABLE fc_clusters RENAME TO fc_clusters_gone"));
  events.emit(QStringLiteral("fc_clusters_updated"), QVariant::fromValue<qint64>(projectId));
  waitUntilLoaded(*controller);
  // The fallen loading flag alone does not prove that the handler has run, so remaining answers
  // are let in before the errors are counted.
  drainDatabase();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_FALSE(controller->isLoading());
}

TEST_F(FcClusteredLifecycle, AnswersArrivingAfterCloseChangeNothing) {
  std::unique_ptr<FcClusteredController> controller = newController();
  int notifications = 0;
  QObject::connect(controller.get(), &FcClusteredController::changed, [&notifications] { ++notifications; });
  test_support::DatabaseHold hold(database());  // keeps the first load in flight until after the close
  controller->onInit();
  EXPECT_TRUE(controller->isLoading());
  controller->onClose();
  // Taken after onClose, so a notification sent by closing itself would not count against the late
  // answers.
  const int atClose = notifications;
  hold.release();
  // One drain covers the queries queued before it. The second covers queries that might be asked
  // in response to those answers.
  drainDatabase();
  drainDatabase();
  EXPECT_EQ(notifications, atClose);
  EXPECT_TRUE(controller->allClusters().empty());
  // The dropped answer does not clear the flag either. waitUntilLoaded would therefore run into
  // its timeout here, which is why the test drains the database instead.
  EXPECT_TRUE(controller->isLoading());
  // Closed: the change events are no longer heard.
  events.emit(QStringLiteral("fc_project_updated"), QVariant::fromValue<qint64>(projectId));
  EXPECT_EQ(events.listenerCount(QStringLiteral("fc_project_updated")), 0);
  EXPECT_EQ(notifications, atClose);
}

TEST_F(FcClusteredLifecycle, AControllerDestroyedWhileLoadingIsNotTouchedByItsAnswers) {
  std::unique_ptr<FcClusteredController> controller = openController();
  // Both tasks are started but not awaited, and no event loop runs before the reset, so their
  // answers arrive when the controller is gone. The tasks are held outside the controller and
  // outlive it.
  QCoro::Task<> photos = controller->toggleClusterSelection(person(*controller, 3), false);
  QCoro::Task<> unclassified = controller->selectUnclassified();
  controller.reset();
  // Under the address sanitizer a write into the freed controller fails here.
  await(std::move(photos));
  // Both tasks must still come to an end without their controller; a caller waiting on one must
  // not hang.
  await(std::move(unclassified));
  drainDatabase();
  SUCCEED();
}

TEST_F(FcClusteredLifecycle, CreateClusterSelectsTheNewPersonAndAnnouncesTheProjectChange) {
  std::unique_ptr<FcClusteredController> controller = openController();
  std::vector<qint64> announced;
  bool selectedWhenAnnounced = false;
  std::optional<std::int64_t> newId;
  // The state is sampled inside the listener because the reload caused by the same event soon
  // moves the selection back to P0. The new person is selected at that moment but has no list
  // index. The subscription is declared after the variables it captures, so it is destroyed before
  // them.
  EventSubscription recorder = events.on(QStringLiteral("fc_project_updated"), [&](const QVariant& value) {
    announced.push_back(value.toLongLong());
    selectedWhenAnnounced = controller->clusterSelectionOrder().size() == 1 && !controller->lastClusterIndex() &&
                            controller->currentCluster() && controller->currentCluster()->name == QStringLiteral("王五");
    newId = controller->lastSelectedClusterId();
  });
  // The surrounding spaces are trimmed before the name is stored, as the query below confirms.
  await(controller->createCluster(QStringLiteral("  王五 ")));
  EXPECT_EQ(announced, std::vector<qint64>{projectId});
  EXPECT_TRUE(selectedWhenAnnounced);
  ASSERT_TRUE(newId);
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM fc_clusters WHERE id = %1").arg(*newId)), QStringLiteral("王五"));
  // The announcement also reloads this controller, which returns to the first person.
  waitUntilLoaded(*controller);
  EXPECT_EQ(toList(labels(controller->clusterSelectionOrder())), QStringList{"P0"});
  EXPECT_EQ(controller->clusters().size(), static_cast<std::size_t>(kPersons + 1));

  // A name of nothing but spaces is stored as NULL, not as an empty text. The fixture names its
  // clusters, so the count of 1 is this person alone.
  await(controller->createCluster(QStringLiteral("   ")));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_clusters WHERE name IS NULL")), 1);
  // This creation starts a reload too. It must end before the next change, or the wait further
  // down could return for the wrong reload.
  waitUntilLoaded(*controller);
  exec(QStringLiteral("UPDATE fc_clusters SET name = '人物7' WHERE id = %1").arg(personIds[2]));
  // The next default name comes from the loaded list, so the renamed row counts only after a
  // reload. The largest number is then 7, which gives 8.
  events.emit(QStringLiteral("fc_clusters_updated"), QVariant::fromValue<qint64>(projectId));
  waitUntilLoaded(*controller);
  EXPECT_EQ(controller->getNextDefaultClusterName(), QStringLiteral("人物8"));
}

TEST_F(FcClusteredLifecycle, AJumpToAPersonScrollsTheListFiftyMillisecondsLater) {
  std::unique_ptr<FcClusteredController> controller = openController();
  QObject view;
  std::vector<double> jumps;
  // Captured by reference, so lowering it later changes the extent the scroll controller sees
  // without attaching again.
  double maxExtent = 5000;
  controller->clusterScrollController().attach(&view, [&maxExtent] { return maxExtent; },
                                               [&jumps](double offset) { jumps.push_back(offset); });
  FcClusterClick jump;
  // The offset is computed from this index, not from the clicked person: the list has only 8
  // persons, and position 7 would give another row.
  jump.clusterIndex = 17;
  jump.shouldScrollToCluster = true;
  await(controller->toggleClusterSelection(person(*controller, 7), false, jump));
  // The test clock moves only when told to, so both sides of the delay can be checked: nothing one
  // millisecond early, the jump exactly on time.
  clock()->advanceBy(FcClusteredController::kScrollDelayMs - 1);
  EXPECT_TRUE(jumps.empty());
  clock()->advanceBy(1);
  ASSERT_EQ(jumps.size(), 1u);
  // With two persons to a row, index 17 lies in row 17 / 2 = 8, so the offset is 8 × 126.11, about
  // 1008.9, well below the extent of 5000.
  EXPECT_DOUBLE_EQ(jumps[0], 8 * (111.11111111111111 + 15));

  // Limited to the list's extent; a click without the flag does not scroll.
  maxExtent = 300;
  await(controller->toggleClusterSelection(person(*controller, 7), false, jump));
  // This click comes while the jump is still waiting. It neither cancels the jump nor adds one: a
  // single new entry appears, cut from about 1008.9 to 300.
  await(controller->toggleClusterSelection(person(*controller, 6), false));
  clock()->advanceBy(FcClusteredController::kScrollDelayMs);
  EXPECT_EQ(jumps, (std::vector<double>{8 * (111.11111111111111 + 15), 300.0}));

  // A jump still waiting when the view closes never happens.
  await(controller->toggleClusterSelection(person(*controller, 7), false, jump));
  // Closing drops the pending jump, so advancing the clock by the full delay leaves the count at
  // 2.
  controller->onClose();
  clock()->advanceBy(FcClusteredController::kScrollDelayMs);
  EXPECT_EQ(jumps.size(), 2u);
}

// Adds scenes to the base project so that one person spans two scenes, another has one, and one
// scene holds nobody.
class FcClusteredScenes : public FcClusteredLifecycle {
 protected:
  void SetUp() override {
    FcClusteredLifecycle::SetUp();
    // The controller receives its Project when it is constructed, so the flag must be in the
    // database before a test opens one.
    exec(QStringLiteral("UPDATE fc_projects SET is_scene_split = 1 WHERE id = %1").arg(projectId));
    // P0 gets two more photos; the scenes hold them in part.
    extraA = addImage(projectId, QStringLiteral("/p/P0b.jpg"));
    extraB = addImage(projectId, QStringLiteral("/p/P0c.jpg"));
    addFace(extraA, personIds[0], 0.8);
    addFace(extraB, personIds[0], 0.8);
    ceremony = addScene(projectId, QStringLiteral("仪式"), 0);
    dinner = addScene(projectId, QStringLiteral("晚宴"), 1);
    // A scene without photos still counts among the project's 3 scenes but gives no person a tab.
    const std::int64_t empty = addScene(projectId, QStringLiteral("空"), 2);
    (void)empty;
    // P0 ends up with one photo in the first scene and two in the second. P1's photo shares the
    // second scene, so a tab that failed to filter by person would show it.
    link(imageOfCluster[personIds[0]], ceremony);
    link(extraA, dinner);
    link(extraB, dinner);
    link(imageOfCluster[personIds[1]], dinner);
  }

  std::int64_t extraA = 0;
  std::int64_t extraB = 0;
  std::int64_t ceremony = 0;
  std::int64_t dinner = 0;
};

TEST_F(FcClusteredScenes, ScenesOfThePersonBecomeTabsAndANewPersonStartsOnAllPhotos) {
  std::unique_ptr<FcClusteredController> controller = openController();
  ASSERT_EQ(controller->projectSceneClusters().size(), 3u);
  // The tab list holds scenes only, while tab index 0 means all photos. Two scenes therefore give
  // the valid indexes 0 to 2: 3 photos on tab 0, 2 on tab 2, and a count of 0 for index 3.
  ASSERT_EQ(controller->personClusterSceneTabs().size(), 2u);
  EXPECT_TRUE(controller->clusterSceneTabsVisible());
  EXPECT_EQ(controller->clusterSceneTabImageCount(0), 3);
  EXPECT_EQ(controller->clusterSceneTabImageCount(2), 2);
  EXPECT_EQ(controller->clusterSceneTabImageCount(3), 0);

  controller->setClusterPhotoSceneTab(2);
  EXPECT_EQ(controller->clusterPhotoSceneTabIndex(), 2);
  EXPECT_EQ(toList(imageNames(controller->displayedClusterImages())), (QStringList{"P0b.jpg", "P0c.jpg"}));
  controller->setClusterPhotoSceneTab(3);  // no such tab
  // An index out of range leaves the current tab as it was and does not fall back to all photos.
  EXPECT_EQ(controller->clusterPhotoSceneTabIndex(), 2);
  controller->setClusterPhotoSceneTab(1);
  EXPECT_EQ(toList(imageNames(controller->displayedClusterImages())), QStringList{"P0.jpg"});
  // A tab that shows just one photo does not make that photo the selected one.
  EXPECT_FALSE(controller->getSelectedSingleImage());

  // P1 has a single scene, so an index kept from P0 could point past its tabs. Changing the person
  // returns to tab 0.
  await(controller->toggleClusterSelection(person(*controller, 1), false));
  EXPECT_EQ(controller->clusterPhotoSceneTabIndex(), 0);
  EXPECT_EQ(controller->personClusterSceneTabs().size(), 1u);
  EXPECT_EQ(toList(imageNames(controller->displayedClusterImages())), QStringList{"P1.jpg"});

  // The unclassified list has no tabs.
  await(controller->selectUnclassified());
  EXPECT_FALSE(controller->clusterSceneTabsVisible());
}

TEST_F(FcClusteredScenes, ARenamedSceneIsRenamedInPlaceAndOtherPayloadsAreIgnored) {
  std::unique_ptr<FcClusteredController> controller = openController();
  int notifications = 0;
  QObject::connect(controller.get(), &FcClusteredController::changed, [&notifications] { ++notifications; });
  const QString renamed = QStringLiteral("fc_scene_cluster_renamed");
  // Three payloads that must be ignored: one without a new name, one without an id, and one whose
  // id matches no scene. None may even send a change notification.
  events.emit(renamed, QVariantMap{{QStringLiteral("sceneClusterId"), QVariant::fromValue<qint64>(dinner)}});
  events.emit(renamed, QVariantMap{{QStringLiteral("newName"), QStringLiteral("x")}});
  events.emit(renamed, QVariantMap{{QStringLiteral("sceneClusterId"), 424242}, {QStringLiteral("newName"), QStringLiteral("x")}});
  EXPECT_EQ(notifications, 0);
  // The database still holds the old name, so the new one can come only from the payload. The
  // handler works within emit, since the checks follow without an event loop.
  events.emit(renamed, QVariantMap{{QStringLiteral("sceneClusterId"), QVariant::fromValue<qint64>(dinner)}, {QStringLiteral("newName"), QStringLiteral("舞会")}});
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(controller->projectSceneClusters().at(1).name, QStringLiteral("舞会"));
  EXPECT_EQ(controller->projectSceneClusters().at(0).name, QStringLiteral("仪式"));
}

}  // namespace
}  // namespace fc_test
