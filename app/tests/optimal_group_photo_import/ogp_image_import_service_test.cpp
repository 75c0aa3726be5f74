// The import from the path list to the saved project, on a real database and a scripted engine.
#include <sqlite3.h>

#include "ogp_import_fixture.h"
#include "ogp_shut_eye_burst.h"
#include "optimal_group_photo/data/ogp_cluster_repository.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "optimal_group_photo/service/import/ogp_recluster_service.h"
#include "optimal_group_photo/service/import/ogp_import_raw_paths.h"

namespace ogp_import_test {
namespace {

using ImportServiceTest = OgpImportFixture;

// What prepare must make of a list of paths. In each case the batch and the duplicates together
// account for all the paths given.
struct DuplicateCase {
  const char* name;
  QStringList paths;
  QStringList batch;
  int duplicates;
};

TEST_F(ImportServiceTest, BatchLeavesOutStoredPathsRawOriginalsAndRepeats) {
  const std::int64_t project = addFolderProject(QStringLiteral("dups"));
  addPhoto(project, QStringLiteral("/shots/a.jpg"));
  // A raw photo is stored under its working JPEG, with the original kept as the source path. The
  // third case below gives the original, so it can only be recognised through that second column.
  addPhoto(project, QStringLiteral("/cache/raw_1.jpg"), QStringLiteral("/shots/c.nef"));
  // Paths are compared in their cleaned form: /shots/./a.jpg equals the stored /shots/a.jpg, and
  // /shots//e.jpg repeats /shots/e.jpg. In the last case a plain character comparison of the file
  // names would put IMG_10 first, as capitals sort before small letters and 1 before 2.
  const std::vector<DuplicateCase> cases{
      {"stored path", {"/shots/a.jpg", "/shots/b.jpg"}, {"/shots/b.jpg"}, 1},
      {"stored path written otherwise", {"/shots/./a.jpg"}, {}, 1},
      {"raw whose working copy is stored", {"/shots/c.nef", "/shots/d.jpg"}, {"/shots/d.jpg"}, 1},
      {"one path twice", {"/shots/e.jpg", "/shots//e.jpg"}, {"/shots/e.jpg"}, 1},
      {"file-name order", {"/z/IMG_10.jpg", "/a/img_2.jpg"}, {"/a/img_2.jpg", "/z/IMG_10.jpg"}, 0},
  };
  for (const DuplicateCase& c : cases) {
    const OgpImageImportBatch batch = prepare(project, c.paths);
    EXPECT_EQ(batch.paths, c.batch) << c.name;
    EXPECT_EQ(batch.duplicateCount, c.duplicates) << c.name;
  }
}

TEST_F(ImportServiceTest, OnlyDuplicatesCancelWithTheirCountAndNeverCallTheEngine) {
  const std::int64_t project = addFolderProject(QStringLiteral("only"));
  addPhoto(project, QStringLiteral("/shots/a.jpg"));
  addPhoto(project, QStringLiteral("/cache/raw_1.jpg"), QStringLiteral("/shots/c.nef"));
  // Three paths are given and all three count: the stored photo, the raw known by its source path,
  // and the stored photo again. The result is a cancel and not a failure, because nothing went
  // wrong.
  const OgpImageImportOutcome outcome =
      runImport(project, {QStringLiteral("/shots/a.jpg"), QStringLiteral("/shots/c.nef"), QStringLiteral("/shots/a.jpg")});
  EXPECT_EQ(outcome, OgpImageImportOutcome::cancelled(3));
  EXPECT_TRUE(engine.importCalls.empty());
  EXPECT_EQ(count(QStringLiteral("ogp_images")), 2);
}

// Files the engine could not open are left out of the project and counted; with nothing else to import
// the import fails with that count.
TEST_F(ImportServiceTest, UnreadableFilesAreLeftOutAndCounted) {
  const std::int64_t project = addFolderProject(QStringLiteral("unreadable"));
  // An engine answer for a file it could not open: the path and an error, with no faces and no
  // size.
  auto unreadable = [](const char* path) {
    bridge::ImageFaceResult result;
    result.image_path = path;
    result.error = "打开照片失败: 文件不是可识别的图片格式";
    return result;
  };
  engineAnswers({QStringLiteral("/shots/a.jpg")}, 2);
  engine.importOutput.image_results.push_back(unreadable("/shots/note.jpg"));
  engine.importOutput.image_results.push_back(unreadable("/shots/cut.jpg"));

  const OgpImageImportOutcome outcome =
      runImport(project, {QStringLiteral("/shots/a.jpg"), QStringLiteral("/shots/note.jpg"), QStringLiteral("/shots/cut.jpg")});

  // One photo is saved, none was a duplicate and two could not be read. The two faces belong to
  // the readable photo.
  EXPECT_EQ(outcome, OgpImageImportOutcome::success(1, 0, 2));
  EXPECT_EQ(count(QStringLiteral("ogp_images")), 1);
  EXPECT_EQ(count(QStringLiteral("ogp_faces")), 2);

  const std::int64_t only = addFolderProject(QStringLiteral("only unreadable"));
  // The scripted output is emptied first; otherwise the answers of the first import would be given
  // again for the second project.
  engine.importOutput = {};
  engine.importOutput.image_results.push_back(unreadable("/shots/note.jpg"));
  EXPECT_EQ(runImport(only, {QStringLiteral("/shots/note.jpg")}),
            OgpImageImportOutcome::failed(0, QStringLiteral("1 张照片无法读取")));
  // The count covers both projects, so the one row is the photo saved by the first import and the
  // failed one added none.
  EXPECT_EQ(count(QStringLiteral("ogp_images")), 1);
}

TEST_F(ImportServiceTest, FirstImportAnalysesTheNewPhotosAndSavesFacesPersonsAndSizes) {
  const std::int64_t project = addFolderProject(QStringLiteral("first"));
  // Given in reverse on purpose: the engine must receive a.jpg first, as the batch is put in
  // file-name order.
  const QStringList paths{QStringLiteral("/shots/b.jpg"), QStringLiteral("/shots/a.jpg")};
  engineAnswers({QStringLiteral("/shots/a.jpg"), QStringLiteral("/shots/b.jpg")}, 2);

  const OgpImageImportOutcome outcome = runImport(project, paths);

  EXPECT_EQ(outcome, OgpImageImportOutcome::success(2, 0));
  ASSERT_EQ(engine.importCalls.size(), 1u);
  ASSERT_EQ(engine.importCalls[0].inputs.size(), 2u);
  EXPECT_EQ(engine.importCalls[0].inputs[0].path, "/shots/a.jpg");
  // An ordinary JPEG has no working path; only a raw photo is sent with one.
  EXPECT_FALSE(engine.importCalls[0].inputs[0].working_path.has_value());
  EXPECT_DOUBLE_EQ(engine.importCalls[0].faceQualityThreshold, 0.4);
  EXPECT_TRUE(engine.importCalls[0].detectClosedEyes);
  EXPECT_EQ(sink.registered, (QStringList{"/shots/a.jpg", "/shots/b.jpg"}));
  // The background list is for stored photos that are analysed again, and a first import has none.
  EXPECT_TRUE(sink.background.isEmpty());
  // Each result is taken from the engine exactly once, first the analysis and then the clustering,
  // and both times with the lock held.
  EXPECT_EQ(engine.importTakes, 1);
  EXPECT_EQ(engine.clusterTakes, 1);
  EXPECT_EQ(engine.lockHeldAtTake, (std::vector<bool>{true, true}));
  EXPECT_EQ(count(QStringLiteral("ogp_images")), 2);
  // Two photos with two faces each make four rows, and the scripted clustering puts them all into
  // one person.
  EXPECT_EQ(count(QStringLiteral("ogp_faces")), 4);
  EXPECT_EQ(count(QStringLiteral("ogp_clusters")), 1);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_images WHERE width = 4000 AND height = 3000 AND file_size = 123456")), 2);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_clustered FROM ogp_projects WHERE id = %1").arg(project)), 1);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT image_count FROM ogp_projects WHERE id = %1").arg(project)), 2);
}

TEST_F(ImportServiceTest, SecondImportAnalysesOnlyTheNewPhotoAndClustersTheStoredFacesWithIt) {
  const std::int64_t project = addFolderProject(QStringLiteral("incremental"));
  engineAnswers({QStringLiteral("/shots/a.jpg")}, 2);
  ASSERT_EQ(runImport(project, {QStringLiteral("/shots/a.jpg")}).kind, OgpImageImportOutcomeKind::success);
  // The engine now knows only b.jpg, so whatever the clustering call holds about a.jpg must have
  // been read from the database.
  engineAnswers({QStringLiteral("/shots/b.jpg")}, 1);

  const OgpImageImportOutcome outcome = runImport(project, {QStringLiteral("/shots/b.jpg")});

  EXPECT_EQ(outcome, OgpImageImportOutcome::success(1, 0));
  ASSERT_EQ(engine.importCalls.size(), 2u);
  ASSERT_EQ(engine.importCalls[1].inputs.size(), 1u);
  EXPECT_EQ(engine.importCalls[1].inputs[0].path, "/shots/b.jpg");
  // The first clustering call belongs to the first import. The second gets both photos, the stored
  // one first.
  ASSERT_EQ(engine.clusterCalls.size(), 2u);
  ASSERT_EQ(engine.clusterCalls[1].size(), 2u);
  EXPECT_EQ(engine.clusterCalls[1][0].image_path, "/shots/a.jpg");
  EXPECT_EQ(engine.clusterCalls[1][0].faces.size(), 2u) << "the stored faces, rebuilt";
  // The embedding went into the database with the first import and has to come back with the same
  // values, since the stored face is compared with the new ones by it.
  EXPECT_EQ(engine.clusterCalls[1][0].embeddings[0], (std::vector<float>{100, 0.5f, -1}));
  // Two stored faces and one new one: the stored faces are not written a second time.
  EXPECT_EQ(count(QStringLiteral("ogp_faces")), 3);
}

// The engine answers the shut-eye burst's shots as analysed, and groups them as clustering at the import's
// threshold does: her shut-eyed face apart.
class ShutEyeBurstImportTest : public OgpImportFixture {
 protected:
  // The project is made here because both tests import the burst into it; the engine is scripted
  // later by scriptBurst.
  void SetUp() override {
    OgpImportFixture::SetUp();
    project = addFolderProject(QStringLiteral("连拍"));
  }
  // The burst's paths, first shot first.
  QStringList scriptBurst() {
    // The same shots serve twice, as the answers of the analysis and as the input of the grouping,
    // so the clusters refer to exactly the faces that the import will save.
    const std::vector<bridge::ImageFaceResult> shots = shutEyeBurstShots(QStringLiteral("/shots"));
    QStringList paths;
    for (const bridge::ImageFaceResult& shot : shots) {
      engine.importOutput.image_results.push_back(shot);
      paths << QString::fromStdString(shot.image_path);
    }
    engine.clusterResult = shutEyeBurstClusters(shots);
    return paths;
  }

  // Zero until SetUp has added the project.
  std::int64_t project = 0;
};

TEST_F(ShutEyeBurstImportTest, AShutEyedFaceOfABurstStaysWithHerPersonAndHerOtherShotsAreItsDonors) {
  const QStringList paths = scriptBurst();
  // The engine's grouping sets the shut-eyed face apart, so the import itself has to bring it back
  // to her person before saving.
  ASSERT_EQ(runImport(project, paths), OgpImageImportOutcome::success(kShutEyeBurstShots, 0));

  // Two people, two persons; her shut-eyed face is on her person's card with the other three.
  EXPECT_EQ(count(QStringLiteral("ogp_clusters")), 2);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT person_count FROM ogp_projects WHERE id = %1").arg(project)), 2);
  const std::int64_t firstShot = queryInt(QStringLiteral("SELECT id FROM ogp_images WHERE path = '%1'").arg(paths[0]));
  // She stands in the left half of a photo 4000 wide, so x below 2000 picks her face and not her
  // neighbour's. The first shot is the one with her eyes shut.
  const std::int64_t shutFace = queryInt(QStringLiteral("SELECT id FROM ogp_faces WHERE image_id = %1 AND x < 2000").arg(firstShot));
  const std::int64_t person = queryInt(QStringLiteral("SELECT cluster_id FROM ogp_faces WHERE id = %1").arg(shutFace));
  // Her card counts every shot of the burst, which includes the one where her face had been set
  // apart.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT image_count FROM ogp_clusters WHERE id = %1").arg(person)), kShutEyeBurstShots);
  OgpClusterRepository clusters(database(), clock());
  const std::vector<OgpFaceModel> donors =
      test_support::runUntilDone(clusters.getReplacementCandidates(person, firstShot, project));
  // The base photo itself is left out of the candidates, so a burst of four shots leaves three
  // donors.
  ASSERT_EQ(donors.size(), 3u);
  for (const OgpFaceModel& donor : donors) EXPECT_LT(donor.x, 2000) << "a donor from her place, not her neighbour's";
}

// Grouping the stored faces anew places them by the stored photo sizes: her shut-eyed face stays with her.
TEST_F(ShutEyeBurstImportTest, AReclusteredBurstKeepsTheShutEyedFaceWithHerPerson) {
  // This import fills the tables that the regrouping reads, and it makes the first of the two
  // clustering calls counted below.
  ASSERT_EQ(runImport(project, scriptBurst()).kind, OgpImageImportOutcomeKind::success);
  // The engine splits her off again, from what it is given: the stored faces.
  engine.clusterItems = {{"clustering", 0, 8, 0.5, ""}};
  // The call is already recorded when its first item arrives, so clusterCalls.back() is what the
  // service has just sent. The result is built from that and is in place before the service takes
  // it; a single scripted item is enough to trigger it.
  engine.beforeClusterItem = [&](std::size_t) { engine.clusterResult = shutEyeBurstClusters(engine.clusterCalls.back()); };

  OgpReclusterService reclusterer(database(), engine, clock());
  // The first callback answers that nobody has cancelled, and the second ignores the progress.
  ASSERT_TRUE(test_support::runUntilDone(
      reclusterer.reclusterFromCachedFaces([] { return false; }, [](double, const QString&) {}, project)));

  ASSERT_EQ(engine.clusterCalls.size(), 2u);
  // Where a face stands can only be compared between shots when the size of its photo is known, so
  // the size must be rebuilt together with the stored faces.
  EXPECT_EQ(engine.clusterCalls[1][0].width, 4000u) << "the stored faces come with their photo's size";
  EXPECT_EQ(count(QStringLiteral("ogp_clusters")), 2);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT person_count FROM ogp_projects WHERE id = %1").arg(project)), 2);
  // One person for all the faces in her half of the picture: the shut-eyed face was joined to her
  // again.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(DISTINCT cluster_id) FROM ogp_faces WHERE x < 2000")), 1);
}

TEST_F(ImportServiceTest, AnUnusableStoredEmbeddingReanalysesEveryPhoto) {
  const std::int64_t project = addFolderProject(QStringLiteral("reanalysis"));
  engineAnswers({QStringLiteral("/shots/a.jpg")}, 2);
  ASSERT_EQ(runImport(project, {QStringLiteral("/shots/a.jpg")}).kind, OgpImageImportOutcomeKind::success);
  // Three bytes are not a whole number of four-byte floats, so no embedding can be read from them.
  // Only one of the two stored faces is spoiled, and that is enough to have its photo analysed
  // again.
  exec(QStringLiteral("UPDATE ogp_faces SET feature = x'010203' WHERE id = (SELECT MIN(id) FROM ogp_faces)"));
  engineAnswers({QStringLiteral("/shots/a.jpg"), QStringLiteral("/shots/b.jpg")}, 1);

  // Both photos are analysed, but only b.jpg is new, so the outcome counts one.
  ASSERT_EQ(runImport(project, {QStringLiteral("/shots/b.jpg")}), OgpImageImportOutcome::success(1, 0));

  ASSERT_EQ(engine.importCalls.size(), 2u);
  ASSERT_EQ(engine.importCalls[1].inputs.size(), 2u);
  EXPECT_EQ(engine.importCalls[1].inputs[0].path, "/shots/a.jpg");
  EXPECT_EQ(engine.importCalls[1].inputs[1].path, "/shots/b.jpg");
  EXPECT_EQ(sink.background, QStringList{"/shots/a.jpg"});
  // Each photo now has one face. Had the two old faces of a.jpg been kept beside the fresh ones,
  // there would be four.
  EXPECT_EQ(count(QStringLiteral("ogp_faces")), 2) << "the fresh analysis replaces the stored faces";
}

TEST_F(ImportServiceTest, ARawPhotoIsOpenedAsRawAndStoredAsItsWorkingJpeg) {
  const std::int64_t project = addFolderProject(QStringLiteral("raw"));
  const QString raw = QStringLiteral("/shots/c.nef");
  const QString working = ogpImportPipelinePath(folder(QStringLiteral("raw")), raw);
  // Guards the test itself: if the pipeline path were the raw path, the checks below could not
  // tell the two apart.
  ASSERT_NE(working, raw);
  // The engine answers under the working path although it is asked for the raw one, so the import
  // has to match the result by that path.
  engineAnswers({working}, 1);

  ASSERT_EQ(runImport(project, {raw}), OgpImageImportOutcome::success(1, 0));

  ASSERT_EQ(engine.importCalls[0].inputs.size(), 1u);
  EXPECT_EQ(engine.importCalls[0].inputs[0].path, raw.toStdString());
  EXPECT_EQ(engine.importCalls[0].inputs[0].working_path, working.toStdString());
  // The working JPEG becomes the photo's path and the raw file its source path. A later import
  // recognises the raw file by that source path.
  EXPECT_EQ(queryText(QStringLiteral("SELECT path FROM ogp_images")), working);
  EXPECT_EQ(queryText(QStringLiteral("SELECT source_path FROM ogp_images")), raw);
  EXPECT_EQ(count(QStringLiteral("ogp_faces")), 1);
}

TEST_F(ImportServiceTest, ClosingTheDialogDuringAnalysisStopsTheEngineTakesOnceAndWritesNothing) {
  const std::int64_t project = addFolderProject(QStringLiteral("cancel"));
  engineAnswers({QStringLiteral("/shots/a.jpg")}, 1);
  engine.importItems = {{"/shots/a.jpg", "started", "检测", 0.1, 1, 0}, {"/shots/a.jpg", "completed", "", 1, 1, 1}};
  // The callback runs before the item with that index, so at 1 the photo has been started but its
  // completion has not been delivered. The session is given the function that stops the engine and
  // calls it once.
  engine.beforeImportItem = [&](std::size_t i) {
    if (i == 1) session->cancelByUser([&] { engine.cancelImportTasks(); });
  };

  const OgpImageImportOutcome outcome = runImport(project, {QStringLiteral("/shots/a.jpg")});

  EXPECT_EQ(outcome, OgpImageImportOutcome::cancelled(0));
  EXPECT_EQ(engine.importCancels, 1);
  // The output is taken even though it will not be used, because the engine holds it until then.
  EXPECT_EQ(engine.importTakes, 1) << "the held output is released";
  EXPECT_TRUE(engine.clusterCalls.empty());
  EXPECT_TRUE(sink.cancelRequested);
  EXPECT_EQ(count(QStringLiteral("ogp_images")), 0);
  EXPECT_EQ(count(QStringLiteral("ogp_faces")), 0);
}

TEST_F(ImportServiceTest, AnalysisAndClusteringFailuresBecomeFailedOutcomesWithTheirReason) {
  struct Case {
    const char* name;
    std::function<void(FakeImportEngine&)> script;
    QString message;
  };
  // Errors from a stream are shown with the engine's text, such as boom or bad. Errors from taking
  // a result are replaced by a fixed message, so gone and x must not appear. The last case has no
  // error at all, just a result that is not marked as successful.
  const std::vector<Case> cases{
      {"stream", [](FakeImportEngine& e) { e.importStreamError = "boom"; }, QStringLiteral("分析照片失败：boom")},
      {"take", [](FakeImportEngine& e) { e.importTakeError = "gone"; }, QStringLiteral("分析结果获取失败，请稍后重试")},
      {"cluster stream", [](FakeImportEngine& e) { e.clusterStreamError = "bad"; }, QStringLiteral("按人物整理照片失败：bad")},
      {"cluster take", [](FakeImportEngine& e) { e.clusterTakeError = "x"; }, QStringLiteral("整理结果读取失败，请稍后重试")},
      {"unsuccessful", [](FakeImportEngine& e) { e.clusterResult = bridge::ClusterResult{}; }, QStringLiteral("按人物整理照片失败")},
  };
  for (const Case& c : cases) {
    // The order matters: the engine is cleared of the previous failure, scripted to work, and then
    // broken in one place by the case.
    engine.reset();
    engineAnswers({QStringLiteral("/shots/a.jpg")}, 1);
    c.script(engine);
    // Each case gets its own project, so its row count can't be affected by the others.
    const std::int64_t project = addFolderProject(QString::fromLatin1(c.name));
    const OgpImageImportOutcome outcome = runImport(project, {QStringLiteral("/shots/a.jpg")});
    EXPECT_EQ(outcome, OgpImageImportOutcome::failed(0, c.message)) << c.name;
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_images WHERE project_id = %1").arg(project)), 0) << c.name;
  }
}

TEST_F(ImportServiceTest, PhotosWithoutFacesExplainWhyInTheFailure) {
  const std::int64_t project = addFolderProject(QStringLiteral("noface"));
  engineAnswers({QStringLiteral("/shots/a.jpg")}, 0);
  // The answer has no faces, so the diagnosis is the only source for the reason. It selects the
  // message that faces were detected but none was clear enough.
  engine.importOutput.image_results[0].detect_diag = bridge::OgpImportDetectDiag{2, 0, false, 1};
  EXPECT_EQ(runImport(project, {QStringLiteral("/shots/a.jpg")}),
            OgpImageImportOutcome::failed(0, QStringLiteral("已检测到人脸，但均未达到清晰度要求，请换用更清晰、正面的照片")));
}

TEST_F(ImportServiceTest, ACancelInsideTheSaveRollsEverythingBack) {
  const std::int64_t project = addFolderProject(QStringLiteral("rollback"));
  engineAnswers({QStringLiteral("/shots/a.jpg")}, 2);
  engine.importOutput.eye_results.push_back({"/shots/a.jpg", {}, {0.2f, 0.9f}, {true, false}, std::nullopt});
  // The first face row written inside the save asks for the cancel, as a click during the save would.
  OgpImageImportSession* cancelling = session.get();
  await(database().run([cancelling](SqliteConnection& db) {
    // SQLite takes a plain function here, so the lambda can't capture anything and gets the
    // session through the void pointer. It runs in the middle of the insert and must not use the
    // connection itself; it just asks the session to abort.
    sqlite3_update_hook(
        db.handle(),
        [](void* target, int operation, const char*, const char* table, sqlite3_int64) {
          // By the time a face row is reported, the save has begun to write. Empty tables
          // afterwards therefore show a rollback and not a save that never started.
          if (operation == SQLITE_INSERT && std::string_view(table) == "ogp_faces") {
            static_cast<OgpImageImportSession*>(target)->requestAbort();
          }
        },
        cancelling);
    return 0;
  }));

  const OgpImageImportOutcome outcome = runImport(project, {QStringLiteral("/shots/a.jpg")});
  // Removed before the checks and before the session goes away, so that no later insert calls into
  // it.
  await(database().run([](SqliteConnection& db) {
    sqlite3_update_hook(db.handle(), nullptr, nullptr);
    return 0;
  }));

  EXPECT_EQ(outcome, OgpImageImportOutcome::cancelled(0));
  EXPECT_EQ(count(QStringLiteral("ogp_images")), 0);
  EXPECT_EQ(count(QStringLiteral("ogp_faces")), 0);
  EXPECT_EQ(count(QStringLiteral("ogp_clusters")), 0);
  // The project's own row was part of the same save, so its clustered mark must have gone back
  // too.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_clustered FROM ogp_projects WHERE id = %1").arg(project)), 0);
}

TEST_F(ImportServiceTest, ClosedEyeResultsAreSavedOnlyWhenTheProjectChecksEyes) {
  for (const bool check : {true, false}) {
    const std::int64_t project = addFolderProject(check ? QStringLiteral("eyes") : QStringLiteral("noeyes"), false, check);
    const QString path = check ? QStringLiteral("/e/a.jpg") : QStringLiteral("/n/a.jpg");
    engineAnswers({path}, 3);
    // The eye answer is scripted in both passes. In the second, the project does not check eyes,
    // so a stored 0 shows that the save ignored an answer that was there.
    engine.importOutput.eye_results.push_back({path.toStdString(), {}, {0.1f, 0.2f}, {true}, std::nullopt});
    ASSERT_EQ(runImport(project, {path}).kind, OgpImageImportOutcomeKind::success);
    // Only the first face of the project is read, as the scripted verdicts cover just that one of
    // the three faces.
    const QString faces = QStringLiteral(
        "SELECT %1 FROM ogp_faces f JOIN ogp_images i ON f.image_id = i.id WHERE i.project_id = %2 ORDER BY f.id LIMIT 1");
    EXPECT_EQ(queryInt(faces.arg(QStringLiteral("has_closed_eye")).arg(project)), check ? 1 : 0);
    // The engine is not reset between the passes, so the last call is the one that belongs to this
    // pass.
    EXPECT_EQ(engine.importCalls.back().detectClosedEyes, check);
    const QString phase = check ? QStringLiteral("正在保存闭眼检查结果") : QStringLiteral("已跳过闭眼检测（一键合成时会自动补检测）");
    EXPECT_TRUE(sink.phases.contains(phase)) << check;
    // The sink is shared by both passes; clearing it makes each pass answer for its own phases.
    sink.phases.clear();
  }
}

}  // namespace
}  // namespace ogp_import_test
