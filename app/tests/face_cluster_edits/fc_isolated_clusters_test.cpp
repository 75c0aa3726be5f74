// Merging, confirming and deleting the selected isolated clusters of the suspected list.
#include <gtest/gtest.h>

#include <functional>

#include "face_cluster/data/project_repository.h"
#include "fc_edits_fixture.h"

namespace fc_test {
namespace {

// Seeds confirmed persons and isolated clusters in the database, opens a controller on them,
// selects by simulated clicks and awaits an edit. The outcome is then read from the rows, the view
// as it stood at the announcement, the info bar and the announced keys. Rows must exist before
// openEditor(), because the clicks look the clusters up in the lists the controller has loaded.
// The announcement starts a reload that moves the view on, so the expected view comes from
// viewAtAnnouncement().
class FcIsolatedClusters : public FcEditsFixture {
 protected:
  // Selects the isolated clusters, in this order, as clicks in the suspected list do.
  void selectIsolated(FcClusteredController& controller, const std::vector<std::int64_t>& clusterIds) {
    // The first click is not additive, so it replaces the person that openEditor() leaves
    // selected; the later clicks add to it.
    bool first = true;
    for (const std::int64_t id : clusterIds) {
      for (const ClusterModel& cluster : controller.isolatedClusters()) {
        if (cluster.id == id) await(controller.toggleClusterSelection(cluster, !first));
      }
      first = false;
    }
  }
  bool isIsolated(std::int64_t clusterId) {
    return queryInt(QStringLiteral("SELECT is_isolated FROM fc_clusters WHERE id = %1").arg(clusterId)) == 1;
  }
  // The project's counts are stored columns, so they have to be brought up to date after seeding
  // before a test can compare them.
  void recountProject() { await(ProjectRepository(database(), clock()).updateProjectStats(projectId)); }
};

TEST_F(FcIsolatedClusters, ASelectionOfConfirmedPersonsLeavesEveryOperationWithoutEffect) {
  const std::int64_t person = addPerson(QStringLiteral("甲"), 2);
  const std::int64_t other = addPerson(QStringLiteral("乙"), 1);
  const std::int64_t isolated = addPerson(QStringLiteral("疑"), 1, true);
  std::unique_ptr<FcClusteredController> controller = openEditor();
  // The click is additive and openEditor() has already selected the other person, which makes two
  // selected clusters, both confirmed.
  for (const ClusterModel& cluster : controller->clusters())
    if (cluster.id == other) await(controller->toggleClusterSelection(cluster, true));
  ASSERT_EQ(controller->selectedClusterIds().size(), 2U);
  // The calls are wrapped in lambdas so that an operation's coroutine is created only when the
  // loop reaches it, after the one before has finished.
  const std::vector<std::function<QCoro::Task<>()>> operations = {
      [&] { return controller->mergeIsolatedClusters(); },
      [&] { return controller->mergeAndConvertIsolatedToConfirmed(); },
      [&] { return controller->convertIsolatedToConfirmed(); },
      [&] { return controller->deleteIsolatedClusters(); },
  };
  for (const auto& operation : operations) await(operation());
  EXPECT_TRUE(clusterExists(person));
  EXPECT_TRUE(clusterExists(other));
  EXPECT_TRUE(isIsolated(isolated));
  // A rejected operation keeps the selection as well as the rows.
  EXPECT_EQ(controller->selectedClusterIds().size(), 2U);
  EXPECT_TRUE(bars->bars.empty());
  EXPECT_TRUE(announcements.empty());
}

TEST_F(FcIsolatedClusters, ConvertingMakesAConfirmedPersonAndEmptiesTheView) {
  addPerson(QStringLiteral("甲"), 3);
  const std::int64_t converted = addPerson(QStringLiteral("疑一"), 2, true);
  const std::int64_t left = addPerson(QStringLiteral("疑二"), 1, true);
  recountProject();
  // Isolated clusters are left out of person_count but not out of cluster_count: 1 person of 3
  // clusters before the conversion, 2 of 3 after it.
  ASSERT_EQ(projectColumn("person_count"), 1);
  std::unique_ptr<FcClusteredController> controller = openEditor();
  selectIsolated(*controller, {converted});
  // Without this precondition the later check that the suspected list was left would prove
  // nothing.
  ASSERT_TRUE(controller->showIsolated());

  await(controller->convertIsolatedToConfirmed());

  EXPECT_FALSE(isIsolated(converted));
  EXPECT_TRUE(isIsolated(left));
  EXPECT_EQ(projectColumn("person_count"), 2);
  EXPECT_EQ(projectColumn("cluster_count"), 3);
  const ViewState view = viewAtAnnouncement();
  EXPECT_FALSE(view.showIsolated);
  EXPECT_TRUE(view.selectedClusters.empty());
  EXPECT_FALSE(view.shownCluster.has_value());
  EXPECT_TRUE(view.images.empty());
  EXPECT_FALSE(view.lastIsolatedIndex.has_value());
  const std::vector<std::int64_t> persons = ids(controller->clusters());
  // Membership is tested instead of a position, since the order of the list is not the subject
  // here.
  EXPECT_NE(std::find(persons.begin(), persons.end(), converted), persons.end());
  EXPECT_EQ(lastBar().title, QStringLiteral("转换成功"));
  EXPECT_EQ(lastBar().content, QStringLiteral("已将 1 个疑似分类转为确定分类"));
  EXPECT_EQ(announced(), std::vector<QString>{QStringLiteral("fc_project_updated")});
}

TEST_F(FcIsolatedClusters, DeletingClosesTheSuspectedListOnlyWithTheLastIsolatedCluster) {
  struct Case {
    const char* label;
    int isolatedCount;
    int deleted;
    bool listStaysOpen;
  };
  const std::vector<Case> cases = {
      {"some of several", 3, 2, true},
      {"the last ones", 2, 2, false},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    // Both cases share one database. Only the clusters are emptied, so photos of the first case
    // stay in the project during the second.
    exec(QStringLiteral("DELETE FROM fc_clusters"));
    announcements.clear();
    addPerson(QStringLiteral("甲"), 1);
    std::vector<std::int64_t> isolatedIds;
    for (int n = 0; n < testCase.isolatedCount; ++n) isolatedIds.push_back(addPerson(QStringLiteral("疑%1").arg(n), 2, true));
    std::unique_ptr<FcClusteredController> controller = openEditor();
    // Photos left by an earlier case may count as unclassified, so the test measures the increase
    // from this value and not an absolute number.
    const std::int64_t unclassifiedBefore = controller->unclassifiedImageCount();
    const std::vector<std::int64_t> chosen(isolatedIds.begin(), isolatedIds.begin() + testCase.deleted);
    selectIsolated(*controller, chosen);

    await(controller->deleteIsolatedClusters());

    for (const std::int64_t id : chosen) EXPECT_FALSE(clusterExists(id));
    const ViewState view = viewAtAnnouncement();
    // An isolated cluster is seeded with 2 photos, so deleting 2 clusters adds 4 unclassified
    // photos in either case.
    EXPECT_EQ(view.unclassifiedImageCount, unclassifiedBefore + 2 * testCase.deleted);
    // With 3 isolated clusters and 2 deleted, one remains and the list stays open; with 2 of 2
    // deleted nothing is left to list.
    EXPECT_EQ(view.showIsolated, testCase.listStaysOpen);
    EXPECT_TRUE(view.selectedClusters.empty());
    EXPECT_FALSE(view.shownCluster.has_value());
    EXPECT_FALSE(view.lastIsolatedIndex.has_value());
    EXPECT_EQ(lastBar().content, QStringLiteral("已删除 %1 个疑似分类").arg(testCase.deleted));
    EXPECT_EQ(announced(), std::vector<QString>{QStringLiteral("fc_project_updated")});
    // The reload has to finish first: in the first case the list is still open at the announcement
    // and closes only through the reload.
    waitUntilLoaded(*controller);
    EXPECT_FALSE(controller->showIsolated());  // the reload shows the first person
  }
}

TEST_F(FcIsolatedClusters, MergingKeepsTheFirstLargestClusterIsolatedOrConfirmsIt) {
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm);
    exec(QStringLiteral("DELETE FROM fc_clusters"));
    announcements.clear();
    addPerson(QStringLiteral("甲"), 1);
    const std::int64_t two = addPerson(QStringLiteral("疑二"), 2, true);
    const std::int64_t six = addPerson(QStringLiteral("疑六甲"), 6, true);
    const std::int64_t otherSix = addPerson(QStringLiteral("疑六乙"), 6, true);
    std::unique_ptr<FcClusteredController> controller = openEditor();
    // Two clusters tie at 6 photos. Their order is read from the controller, so the test does not
    // depend on how the list breaks the tie.
    std::vector<std::int64_t> sixes;
    for (const ClusterModel& cluster : controller->isolatedClusters())
      if (cluster.imageCount == 6) sixes.push_back(cluster.id);
    ASSERT_EQ(sixes.size(), 2U);
    const std::int64_t target = sixes.front();
    // The expected target is clicked last and the smallest cluster first, so a merge that simply
    // kept the first selected cluster would fail.
    selectIsolated(*controller, {two, sixes.back(), sixes.front()});

    if (confirm) {
      await(controller->mergeAndConvertIsolatedToConfirmed());
    } else {
      await(controller->mergeIsolatedClusters());
    }

    // The bools add up to the number of survivors, which must be one whichever of the tied
    // clusters was listed first.
    EXPECT_EQ(clusterExists(two) + clusterExists(six) + clusterExists(otherSix), 1);
    // No photo is shared here, so photos and faces both come to 2 + 6 + 6 = 14.
    EXPECT_EQ(imageCount(target), 14);
    EXPECT_EQ(facesOf(target), 14);
    EXPECT_EQ(isIsolated(target), !confirm);
    const ViewState view = viewAtAnnouncement();
    EXPECT_EQ(view.selectedClusters, std::vector<std::int64_t>{target});
    EXPECT_EQ(view.shownCluster, target);
    EXPECT_EQ(view.images.size(), 14U);
    EXPECT_EQ(view.showIsolated, !confirm);
    EXPECT_FALSE(view.lastIsolatedIndex.has_value());
    // A plain merge leaves the target in the suspected list; a confirming merge takes the last
    // isolated cluster out of it.
    EXPECT_EQ(ids(controller->isolatedClusters()).empty(), confirm);
    EXPECT_EQ(lastBar().title, confirm ? QStringLiteral("操作成功") : QStringLiteral("合并成功"));
    EXPECT_EQ(lastBar().content, confirm ? QStringLiteral("已合并 3 个疑似分类并转为确定分类") : QStringLiteral("已合并 3 个疑似分类"));
    EXPECT_EQ(announced(), std::vector<QString>{QStringLiteral("fc_project_updated")});
    // The reload is awaited before the controller goes out of scope and the next pass empties the
    // table.
    waitUntilLoaded(*controller);
  }
}

}  // namespace
}  // namespace fc_test
