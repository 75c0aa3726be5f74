// Runs against the project's target persons (which embeddings go to the engine, which persons the stored
// clusters point to, the starts that must not run), the reset of a clustered project, and the progress
// dialogs reaching the controller's cancel through the registry.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "face_cluster/flow/fc_progress_job_control.h"
#include "data/face/face_feature.h"
#include "face_cluster_flows/fc_clustering_fixture.h"

namespace fc_clustering_test {
namespace {

using bridge::FunctionId;

// Seeds a project's rows with SQL, starts a flow on a real controller, and checks what the fake
// engine was asked against what ends up in the tables, info bars and progress events. A target run
// stays suspended until the test hands the engine's answer to finishEngineJob, so each full run
// goes in one order: start, wait for the dialog, catch the call, answer it, await the task. The
// reset tests begin from a project already marked as clustered and compare its rows and cover
// folder afterwards. The last test reaches a controller through the registry alone, with no run
// started.
class TargetRunTest : public ClusteringTest {
 protected:
  void SetUp() override {
    ClusteringTest::SetUp();
    projectId = addProject(QStringLiteral("运动会"));
    addImage(projectId, QStringLiteral("/p/a.jpg"), 1);
    // The id is read inside the same write because SQLite keeps the last inserted row id per
    // connection.
    referencePhoto = write([this](SqliteConnection& db) {
      db.prepare("INSERT INTO fc_target_person_images (project_id, path, created_at) VALUES (?, '/ref.jpg', 0)")
          .bind(1, projectId)
          .run();
      return db.lastInsertRowId();
    });
  }

  // Stores a person with exactly one face. The feature bytes go in unchecked, so a test can plant
  // ones that cannot be decoded.
  std::int64_t addTargetPerson(const QByteArray& feature, std::int64_t createdAt) {
    return write([=, this](SqliteConnection& db) {
      db.prepare("INSERT INTO fc_target_persons (project_id, created_at, updated_at) VALUES (?, ?, 0)")
          .bind(1, projectId)
          .bind(2, createdAt)
          .run();
      // Must be read before the face is inserted, as that insert replaces the last row id.
      const std::int64_t personId = db.lastInsertRowId();
      db.prepare(
            "INSERT INTO fc_target_person_faces (target_person_id, target_person_image_id, feature, x, y, width, height, "
            "created_at) VALUES (?, ?, ?, 0, 0, 1, 1, 0)")
          .bind(1, personId)
          .bind(2, referencePhoto)
          .bindBlob(3, feature)
          .run();
      return personId;
    });
  }
  // Faces are told apart by their x alone, so the faces of one result need different x values.
  std::int64_t targetOfFace(float x) {
    return queryInt(QStringLiteral("SELECT c.target_person_id FROM fc_clusters c JOIN fc_faces f ON f.cluster_id = c.id "
                                   "WHERE f.x = %1").arg(x));
  }

  std::int64_t projectId = 0;
  std::int64_t referencePhoto = 0;
};

TEST_F(TargetRunTest, UsableEmbeddingsGoToTheEngineAndTargetIndicesNameTheKeptPersons) {
  // Seven bytes are not a whole number of 4-byte floats. The unusable person comes first on
  // purpose: dropping it shifts the others, so engine index 0 means the second person stored, and
  // code that indexed the unfiltered list would point every cluster one person too early.
  addTargetPerson(QByteArray(7, '\x01'), 1);
  const std::int64_t second = addTargetPerson(encodeFaceFeature(std::vector<float>{0.25f, -1}), 2);
  const std::int64_t third = addTargetPerson(encodeFaceFeature(std::vector<float>{2}), 3);
  auto controller = makeRunController(projectId);

  // The flag switches saliency detection on and 0.1 arrives as the face quality threshold. The
  // task is kept in a local because it is still running while the test plays the engine.
  QCoro::Task<> run = controller->clustering().startWithTargetPersons(windowPage(*controller), true, 0.1);
  pumpUntil([&] { return openDialogs() == 1; }, "the dialog did not open");
  const BatchCall call = awaitBatchCall(FunctionId::batch_process_with_target_persons_progress);
  EXPECT_EQ(call.paths, (std::vector<std::string>{"/p/a.jpg"}));
  EXPECT_EQ(call.targetEmbeddings, (std::vector<std::vector<float>>{{0.25f, -1}, {2}})) << "the 7-byte feature is left out";
  // The similarity and saliency thresholds are not arguments of the start, so these checks pin
  // values the flow gets elsewhere.
  EXPECT_EQ(call.similarityThreshold, 0.55);
  EXPECT_FALSE(call.singlePersonPhotos);
  EXPECT_EQ(call.enableSaliencyDetection, true);
  EXPECT_EQ(call.saliencyThreshold, 0.65f);
  // The start takes 0.1 as a double but the call carries a float; comparing with the double 0.1
  // would fail, since the two differ after rounding.
  EXPECT_EQ(call.faceQualityThreshold, 0.1f);

  bridge::ClusterResult result;
  result.success = true;
  result.total_faces = 3;
  result.total_clusters = 3;
  result.image_results = {photoResult(QStringLiteral("/p/a.jpg"), {face(1), face(2), face(3)})};
  // The clusters carry target indices 0, 1 and 2 although only two embeddings were sent. Index 0
  // leads to the second person, 1 to the third, and 2 is past the end of the kept list.
  result.clusters = {cluster(0, {0}, 0, false, false, 0), cluster(1, {1}, 1, false, false, 1),
                     cluster(2, {2}, 2, false, false, 2)};
  finishEngineJob(call, result);
  await(std::move(run));

  EXPECT_EQ(targetOfFace(1), second);
  EXPECT_EQ(targetOfFace(2), third);
  // An index out of range costs the cluster its person, not its place: the bar below still counts
  // 3 faces and 3 persons.
  EXPECT_EQ(targetOfFace(3), -1) << "beyond the kept persons";
  EXPECT_EQ(barTexts(), (std::vector<QString>{QStringLiteral("成功/按目标人物分片完成：3 个人脸，3 个人物")}));
  EXPECT_FALSE(progressEvents().back().isRunning);
  EXPECT_EQ(telemetry.named(QStringLiteral("face_cluster_task_finish")).size(), 1);
}

// The engine reports success with no faces, an ending of its own: a hint instead of a success bar,
// and the project must not be marked as clustered.
TEST_F(TargetRunTest, NoMatchingFaceStoresNothing) {
  addTargetPerson(encodeFaceFeature(std::vector<float>{1}), 1);
  auto controller = makeRunController(projectId);
  QCoro::Task<> run = controller->clustering().startWithTargetPersons(windowPage(*controller), false, 0.4);
  pumpUntil([&] { return openDialogs() == 1; }, "the dialog did not open");
  const BatchCall call = awaitBatchCall(FunctionId::batch_process_with_target_persons_progress);
  EXPECT_EQ(call.enableSaliencyDetection, false);
  // With saliency off the threshold is absent, not zero.
  EXPECT_FALSE(call.saliencyThreshold.has_value());
  bridge::ClusterResult empty;
  empty.success = true;
  finishEngineJob(call, empty);
  await(std::move(run));
  EXPECT_EQ(barTexts(), (std::vector<QString>{QStringLiteral("提示/未检测到匹配目标人物的人脸")}));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_clustered FROM fc_projects WHERE id = %1").arg(projectId)), 0);
}

TEST_F(TargetRunTest, StartsWithoutPhotosPersonsOrUsableFeaturesShowTheirReasonAndOpenNoDialog) {
  struct Case {
    const char* name;
    bool withPhotos;
    std::vector<QByteArray> features;
    QString bar;
  };
  // Each case breaks one condition and keeps those checked before it intact, so the bar shows
  // which check refused. In the last case an empty feature and one of six bytes, one and a half
  // floats, leave persons present but nothing to send.
  const Case cases[] = {
      {"no photos", false, {encodeFaceFeature(std::vector<float>{1})}, QStringLiteral("提示/没有可处理的图片")},
      {"no target persons", true, {}, QStringLiteral("提示/没有目标人物，请先导入目标人物")},
      {"only unusable features", true, {QByteArray(), QByteArray(6, '\0')}, QStringLiteral("提示/目标人物特征数据无效")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    // The cases share one database, so persons of the previous case have to go first.
    exec(QStringLiteral("DELETE FROM fc_target_persons"));
    // The single photo is marked deleted or restored rather than removed, which lets the next case
    // have it back.
    exec(QStringLiteral("UPDATE fc_images SET is_deleted = %1").arg(c.withPhotos ? 0 : 1));
    for (const QByteArray& feature : c.features) addTargetPerson(feature, 1);
    auto controller = makeRunController(projectId);
    await(controller->clustering().startWithTargetPersons(windowPage(*controller), false, 0.4));
    // The dialog opens only after a delay; without moving the clock past it, finding no dialog
    // would prove nothing.
    clock()->advanceBy(FcClusteringFlow::kDialogDelayMs);
    EXPECT_EQ(barTexts(), (std::vector<QString>{c.bar}));
    EXPECT_EQ(openDialogs(), 0);
    EXPECT_TRUE(progressEvents().empty());
    EXPECT_TRUE(fake.dispatched.empty());
  }
}

// Holds one photo, one face and one cluster, with the project flags written directly, so a reset
// has something to clear in each place without a run beforehand.
class ResetTest : public ClusteringTest {
 protected:
  void SetUp() override {
    ClusteringTest::SetUp();
    projectId = addProject(QStringLiteral("婚礼"));
    const std::int64_t photo = addImage(projectId, QStringLiteral("/p/a.jpg"));
    addFace(photo, addCluster(projectId, 1));
    exec(QStringLiteral("UPDATE fc_projects SET is_clustered = 1, person_count = 1, cluster_count = 1, "
                        "is_file_name_auto_named = 1 WHERE id = %1").arg(projectId));
  }
  // The controller over the project, with named covers in the folder its project row leads to.
  std::unique_ptr<DetailHarness> openProject() {
    auto controller = makeRunController(projectId);
    // The folder comes from the controller's project, so the controller has to exist before the
    // covers can be laid out.
    const QDir folder(controller->project().path);
    namedCovers = folder.filePath(QStringLiteral("named_covers"));
    EXPECT_TRUE(folder.mkpath(QStringLiteral("named_covers")));
    QFile cover(namedCovers + QStringLiteral("/1.jpg"));
    // Opening for writing creates the file, so the reset meets a folder with content, which a
    // plain directory removal would refuse.
    EXPECT_TRUE(cover.open(QIODevice::WriteOnly));
    return controller;
  }
  QString namedCovers;
  std::int64_t projectId = 0;
};

TEST_F(ResetTest, ResetClearsTheResultAndTheNamingMarksAndAnnouncesTheChange) {
  auto controller = openProject();
  ASSERT_TRUE(controller->isFileNameAutoNamed());
  std::vector<QVariant> updates;
  // Subscribed after the controller is built, so the count of one below covers the reset alone.
  EventSubscription updated = events.on(QStringLiteral("fc_project_updated"), [&](const QVariant& id) { updates.push_back(id); });

  await(controller->clustering().reset(windowPage(*controller)));

  EXPECT_EQ(barTexts(), (std::vector<QString>{QStringLiteral("成功/已清除所有人物数据，可以重新开始分片")}));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_clusters")), 0);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces")), 0);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_file_name_auto_named FROM fc_projects WHERE id = %1").arg(projectId)), 0);
  EXPECT_FALSE(QDir(namedCovers).exists());
  // The controller's own copy of the project must change along with the row, or the page would go
  // on showing a clustered project.
  EXPECT_FALSE(controller->project().isClustered);
  EXPECT_FALSE(controller->isFileNameAutoNamed());
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].toLongLong(), projectId);
}

TEST_F(ResetTest, AFailedResetReportsItAndLeavesTheDatabaseAsItWas) {
  // In SQLite, ABORT undoes only the failing statement and leaves the transaction open. Anything
  // the reset changed before this delete therefore survives unless the reset rolls back as a
  // whole, which the row checks below detect.
  exec(QStringLiteral("CREATE TRIGGER refuse_reset BEFORE DELETE ON fc_clusters BEGIN SELECT RAISE(ABORT, '磁盘已满'); END"));
  auto controller = openProject();
  std::vector<QVariant> updates;
  EventSubscription updated = events.on(QStringLiteral("fc_project_updated"), [&](const QVariant& id) { updates.push_back(id); });

  await(controller->clustering().reset(windowPage(*controller)));

  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].title, QStringLiteral("错误"));
  EXPECT_TRUE(view.bars[0].content.startsWith(QStringLiteral("重新分片失败: "))) << view.bars[0].content.toStdString();
  EXPECT_TRUE(view.bars[0].content.contains(QStringLiteral("磁盘已满")));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces WHERE cluster_id IS NOT NULL")), 1);
  // The sum is 2 only while both flags are still 1.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_clustered + is_file_name_auto_named FROM fc_projects WHERE id = %1").arg(projectId)), 2);
  // The covers are files that no rollback could restore, so they must outlive a failed delete.
  EXPECT_TRUE(QDir(namedCovers).exists());
  EXPECT_TRUE(updates.empty());
}

// The registry entry a page makes for its controller.
class RegisteredDetail final : public FcProjectDetailController, public RegisteredController {
 public:
  using FcProjectDetailController::FcProjectDetailController;
};

TEST_F(ClusteringTest, ADialogFindsTheRegisteredControllerAndItsCancelStopsTheEngine) {
  const std::int64_t projectId = addProject(QStringLiteral("注册"));
  Project project;
  project.id = projectId;
  FcProjectDetailContext context{database(), FaceClusterService(lib.client()), [] { return true; }, view, events, clock()};
  ServiceRegistry registry;
  // The registry owns the controller; the raw pointer is good only while the registry lives.
  RegisteredDetail* controller =
      registry.put(std::make_unique<RegisteredDetail>(project, std::move(context)), controllerTag(projectId));
  const FcProgressJobControlLookup lookup = fcProgressJobControlIn<RegisteredDetail>(registry);

  // The tag is made from the project id, so a dialog of another project gets null instead of this
  // controller.
  EXPECT_EQ(lookup(projectId + 1), nullptr);
  FcProgressJobControl* control = lookup(projectId);
  ASSERT_EQ(control, static_cast<FcProgressJobControl*>(controller));
  control->cancelClustering();
  // The cancel reaches the engine asynchronously, so the event loop has to turn before the call
  // can be counted.
  pumpUntil([&] { return callCount(FunctionId::cancel_all_face_tasks) == 1; }, "the engine was not told to stop");
  control->cancelExport();
  EXPECT_EQ(callCount(FunctionId::cancel_all_face_tasks), 1u) << "the export only sets its flag";
}

}  // namespace
}  // namespace fc_clustering_test
