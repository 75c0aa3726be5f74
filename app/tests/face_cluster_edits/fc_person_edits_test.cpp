// Deleting, merging and renaming persons from the clustered view.
#include <gtest/gtest.h>

#include <QVariantMap>

#include "face_cluster/data/project_repository.h"
#include "fc_edits_fixture.h"

namespace fc_test {
namespace {

// Runs the delete, merge and rename edits on persons seeded in the database and checks that rows,
// controller state, info bar and announcement agree. Edits without an explicit target act on the
// current selection, which openEditor() starts with one person and show() or select() changes.
// Delete and merge announce a project update that reloads the view, so their direct effect is read
// from viewAtAnnouncement(). A rename is checked on the controller itself, right after the await.
class FcPersonEdits : public FcEditsFixture {
 protected:
  void select(FcClusteredController& controller, const std::vector<std::int64_t>& clusterIds) {
    bool first = true;
    // The order of the ids is the order of the clicks, which lets the merge test vary it. Only the
    // first click replaces the selection.
    for (const std::int64_t id : clusterIds) {
      for (const ClusterModel& cluster : controller.allClusters()) {
        if (cluster.id == id) await(controller.toggleClusterSelection(cluster, !first));
      }
      first = false;
    }
  }
  void recountProject() { await(ProjectRepository(database(), clock()).updateProjectStats(projectId)); }
};

TEST_F(FcPersonEdits, DeletingAPersonMakesItsOwnPhotosUnclassifiedAndResetsTheView) {
  const std::int64_t kept = addPerson(QStringLiteral("丙"), 4);
  const std::int64_t gone = addPerson(QStringLiteral("甲"), 2);
  const std::int64_t other = addPerson(QStringLiteral("乙"), 1);
  // The person is now on 3 photos, but only 2 of them depend on it.
  addFaceOf(gone, photosOf[other][0]);  // a photo that still shows someone else
  addPerson(QStringLiteral("疑"), 1, true);
  recountProject();
  // The isolated cluster is not counted as a person. After the delete, 2 persons and that cluster
  // make up the cluster_count of 3.
  ASSERT_EQ(projectColumn("person_count"), 3);
  std::unique_ptr<FcClusteredController> controller = openEditor();
  ASSERT_EQ(controller->unclassifiedImageCount(), 0);
  show(*controller, gone);

  await(controller->deleteClusters());

  EXPECT_FALSE(clusterExists(gone));
  EXPECT_EQ(projectColumn("person_count"), 2);
  EXPECT_EQ(projectColumn("cluster_count"), 3);
  const ViewState view = viewAtAnnouncement();
  // The third photo keeps a face that belongs to the other person, so it does not become
  // unclassified.
  EXPECT_EQ(view.unclassifiedImageCount, 2);
  EXPECT_TRUE(view.selectedClusters.empty());
  EXPECT_FALSE(view.shownCluster.has_value());
  EXPECT_TRUE(view.images.empty());
  EXPECT_FALSE(view.lastClusterIndex.has_value());
  EXPECT_EQ(lastBar().title, QStringLiteral("删除成功"));
  EXPECT_EQ(lastBar().content, QStringLiteral("已删除 1 个人物"));
  EXPECT_EQ(lastBar().severity, InfoBarSeverity::Success);
  // The size is asserted through this comparison before the first announcement is indexed below.
  ASSERT_EQ(announced(), std::vector<QString>{QStringLiteral("fc_project_updated")});
  EXPECT_EQ(announcements[0].value.toLongLong(), projectId);

  waitUntilLoaded(*controller);  // the announcement reloads the view onto the first person
  ASSERT_TRUE(controller->currentCluster().has_value());
  EXPECT_EQ(controller->currentCluster()->id, kept);
}

TEST_F(FcPersonEdits, AFailedDeleteChangesNothingAndPassesTheErrorOn) {
  const std::int64_t person = addPerson(QStringLiteral("甲"), 2);
  std::unique_ptr<FcClusteredController> controller = openEditor();
  // The trigger aborts any delete from fc_clusters. It is created after the controller has loaded,
  // so only the edit meets it.
  exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON fc_clusters BEGIN SELECT RAISE(ABORT, 'refused'); END"));

  // No click is needed: the edit works on the person that openEditor() selected, and await()
  // passes on the exception of the coroutine.
  EXPECT_THROW(await(controller->deleteClusters()), std::exception);

  EXPECT_TRUE(clusterExists(person));
  EXPECT_EQ(facesOf(person), 2);  // the faces' release was rolled back with the delete
  // The selection is cleared only by a delete that succeeds.
  EXPECT_EQ(controller->selectedClusterIds().values(), std::vector<std::int64_t>{person});
  EXPECT_TRUE(bars->bars.empty());
  EXPECT_TRUE(announcements.empty());
}

TEST_F(FcPersonEdits, MergeKeepsTheLargestPersonFirstInTheListAndCountsSharedPhotosOnce) {
  // Two persons with 9 photos; the one created first or last, chosen last or first.
  for (const bool laterIsChosenFirst : {true, false}) {
    SCOPED_TRACE(laterIsChosenFirst);
    const std::int64_t small = addPerson(QStringLiteral("五"), 5);
    const std::int64_t early = addPerson(QStringLiteral("九甲"), 9);
    // Eight own photos and one borrowed from the smallest person give 9, a tie with the other
    // large person.
    const std::int64_t late = addPerson(QStringLiteral("九乙"), 8);
    addFaceOf(late, photosOf[small][0]);
    ASSERT_EQ(imageCount(late), 9);
    std::unique_ptr<FcClusteredController> controller = openEditor();
    std::vector<std::int64_t> nines;
    for (const ClusterModel& cluster : controller->clusters())
      if (cluster.imageCount == 9) nines.push_back(cluster.id);
    ASSERT_EQ(nines.size(), 2U);
    // Of two persons with equal counts the one listed first is kept. Taking it from the list
    // avoids assuming that creation order decides.
    const std::int64_t expectedTarget = nines.front();
    // The kept person is clicked last in one pass and first in the other, which shows that click
    // order has no say in the choice.
    select(*controller, laterIsChosenFirst ? std::vector<std::int64_t>{nines.back(), small, nines.front()}
                                           : std::vector<std::int64_t>{nines.front(), nines.back(), small});

    await(controller->mergeClusters());

    EXPECT_TRUE(clusterExists(expectedTarget));
    EXPECT_EQ(clusterExists(early) + clusterExists(late) + clusterExists(small), 1);
    // The single counts add up to 5 + 9 + 9 = 23, but the borrowed photo is in two of them, so 22
    // distinct photos remain.
    EXPECT_EQ(imageCount(expectedTarget), 5 + 9 + 8);
    const ViewState view = viewAtAnnouncement();
    EXPECT_EQ(view.selectedClusters, std::vector<std::int64_t>{expectedTarget});
    EXPECT_EQ(view.shownCluster, expectedTarget);
    EXPECT_EQ(view.images.size(), 22U);
    EXPECT_FALSE(view.lastClusterIndex.has_value());
    EXPECT_EQ(lastBar().title, QStringLiteral("合并成功"));
    EXPECT_EQ(lastBar().content, QStringLiteral("已合并 3 个人物"));
    EXPECT_EQ(announced(), std::vector<QString>{QStringLiteral("fc_project_updated")});
    waitUntilLoaded(*controller);
    // The controller goes before its rows are deleted, and only after its reload has ended, so
    // nothing of this pass reads the emptied table.
    controller.reset();
    exec(QStringLiteral("DELETE FROM fc_clusters"));
    announcements.clear();
  }
}

TEST_F(FcPersonEdits, MergingOnePersonDoesNothing) {
  const std::int64_t person = addPerson(QStringLiteral("甲"), 2);
  addPerson(QStringLiteral("乙"), 1);
  std::unique_ptr<FcClusteredController> controller = openEditor();
  // Only the person chosen by openEditor() is selected, and a merge needs at least two.
  await(controller->mergeClusters());
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_clusters")), 2);
  EXPECT_EQ(imageCount(person), 2);
  EXPECT_TRUE(bars->bars.empty());
  EXPECT_TRUE(announcements.empty());
}

TEST_F(FcPersonEdits, RenameStoresTheTrimmedNameOrNullAndAnnouncesIt) {
  struct Case {
    std::optional<QString> input;
    std::optional<QString> stored;
  };
  // The cases run in order on one person, so each starts from the name the last one stored. The
  // third finds the name already null and still expects a new timestamp and an announcement.
  const std::vector<Case> cases = {
      {QStringLiteral("  张三 "), QStringLiteral("张三")},
      {QStringLiteral("   "), std::nullopt},
      {std::nullopt, std::nullopt},
      {QStringLiteral("张三"), QStringLiteral("张三")},  // an unchanged name is written again
  };
  const std::int64_t person = addPerson(QStringLiteral("旧名"), 2);
  std::unique_ptr<FcClusteredController> controller = openEditor();
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.input.value_or(QStringLiteral("<none>")).toStdString());
    // The clock moves on for each case, so an updated_at equal to nowMs() can only come from this
    // rename.
    clock()->advanceBy(1000);
    announcements.clear();
    await(controller->renameCluster(person, testCase.input));

    EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM fc_clusters WHERE id = %1").arg(person)), testCase.stored);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT updated_at FROM fc_clusters WHERE id = %1").arg(person)), nowMs());
    ASSERT_EQ(announced(), std::vector<QString>{QStringLiteral("fc_cluster_renamed")});
    // This announcement carries a map with the cluster and its new name, unlike the project id
    // sent by a delete.
    const QVariantMap payload = announcements[0].value.toMap();
    EXPECT_EQ(payload.value(QStringLiteral("clusterId")).toLongLong(), person);
    const QVariant newName = payload.value(QStringLiteral("newName"));
    // Null is checked apart from the text, because toString() gives an empty string for a null
    // value too.
    EXPECT_EQ(newName.isNull(), !testCase.stored.has_value());
    EXPECT_EQ(newName.toString(), testCase.stored.value_or(QString()));
    // The list entry and the shown person are both checked, as each holds the name. No reload is
    // waited for.
    ASSERT_EQ(controller->allClusters().size(), 1U);
    EXPECT_EQ(controller->allClusters()[0].name, testCase.stored);
    EXPECT_EQ(controller->allClusters()[0].updatedAt, nowMs());
    ASSERT_TRUE(controller->currentCluster().has_value());
    EXPECT_EQ(controller->currentCluster()->name, testCase.stored);
  }
  EXPECT_TRUE(bars->bars.empty());
}

}  // namespace
}  // namespace fc_test
