// Saving a project's faces again (an import into a clustered project, a re-clustering) keeps what hangs on
// them; a bake links the faces of a baked base; on a real database and a scripted engine.
#include <QFile>

#include <algorithm>
#include <string>
#include <vector>

#include "ogp_import_fixture.h"
#include "optimal_group_photo/data/ogp_cluster_repository.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "optimal_group_photo/service/import/ogp_image_bake_service.h"
#include "optimal_group_photo/service/import/ogp_recluster_service.h"

namespace ogp_import_test {
namespace {

// Runs the import, re-clustering and bake services against stored rows, then reads the tables back
// to see what became of the rows that point at faces. SetUp stores the faces and keeps their ids;
// a save gives faces new ids, so the tests match an old face to its successor by its place in
// ascending id order. The engine double must be scripted before a flow starts, since the flow
// streams from it and then takes the result it holds. Two tests run two flows at once and hand the
// engine's call log to expectFlowsKeptApart.
class ResaveTest : public OgpImportFixture {
 protected:
  // Photo A with three faces, photo B with one, all of one person, in a clustered project.
  void SetUp() override {
    OgpImportFixture::SetUp();
    project = addFolderProject(QStringLiteral("resave"), true);
    imageA = addPhoto(project, QStringLiteral("/shots/a.jpg"));
    imageB = addPhoto(project, QStringLiteral("/shots/b.jpg"));
    person = addCluster(project);
    // Ids grow with each insert, so a[i] lines up with index i of faceIds(imageA). The tests rely
    // on this to find the successor of a face after a save.
    for (int i = 0; i < 3; ++i) a.push_back(addFace(imageA, person, {1.0f + i, 0.5f}));
    b1 = addFace(imageB, person, {9.0f, 0.5f});
    // Only a[0] gets an eye state, so a test can tell a value carried over to its successor from
    // one that every face has.
    exec(QStringLiteral("UPDATE ogp_faces SET has_closed_eye = 1, min_eye_open_prob = 0.25 WHERE id = %1").arg(a[0]));
  }

  // The json text is pasted between single quotes and further arg calls follow it, so it must hold
  // neither a single quote nor a percent sign followed by a digit. A null QString is stored as an
  // empty text. Without a baked target the column gets SQL NULL, which is why that placeholder
  // stands unquoted.
  void addReplacement(std::int64_t target, std::int64_t source, int mode, const QString& json, int blendSeq,
                      std::optional<std::int64_t> bakedTarget = std::nullopt) {
    exec(QStringLiteral("INSERT INTO ogp_face_replacements (project_id, target_face_id, source_face_id, fusion_mode, "
                        "expression_controls_json, blend_seq, target_baked_face_id, updated_at) "
                        "VALUES (%1, %2, %3, %4, '%5', %6, %7, 1)")
             .arg(project)
             .arg(target)
             .arg(source)
             .arg(mode)
             .arg(json)
             .arg(blendSeq)
             .arg(bakedTarget ? QString::number(*bakedTarget) : QStringLiteral("NULL")));
  }

  // The ids of the photo's faces, ascending.
  std::vector<std::int64_t> faceIds(std::int64_t imageId) {
    return await(database().run([imageId](SqliteConnection& db) {
      std::vector<std::int64_t> ids;
      for (const OgpFaceModel& face : OgpClusterRepository::getFacesForImage(db, imageId)) ids.push_back(face.id);
      return ids;
    }));
  }

  // The faces stored for photo A, as a bake is given them.
  std::vector<OgpFaceModel> facesOfA() {
    // The task captures this, which is sound because await has the result before the method
    // returns.
    return await(database().run(
        [this](SqliteConnection& db) { return OgpClusterRepository::getFacesForImage(db, imageA); }));
  }

  // Faces stored in the project's photos, those in a person only when asked.
  std::int64_t facesInProject(std::int64_t projectId, bool inAPerson) {
    // The project is reached through the face's photo. A face without a person carries cluster_id
    // -1, so the test for a value above 0 leaves it out.
    return queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_faces JOIN ogp_images ON ogp_images.id = image_id "
                                   "WHERE project_id = %1%2")
                        .arg(projectId)
                        .arg(inAPerson ? QStringLiteral(" AND cluster_id > 0") : QString()));
  }

  std::int64_t project = 0, imageA = 0, imageB = 0, person = 0, b1 = 0;
  // Ids of photo A's faces as SetUp stored them. After a successful import or re-clustering they
  // name rows that have been replaced.
  std::vector<std::int64_t> a;
};

// Every take of a held result comes under the lock and right after a stream of its own kind: no other flow's
// stream ran between a flow's stream and its take, so no flow took another's result.
void expectFlowsKeptApart(const FakeImportEngine& engine) {
  // This also holds when nothing was taken at all, so the callers check the number of takes
  // themselves.
  EXPECT_EQ(std::count(engine.lockHeldAtTake.begin(), engine.lockHeldAtTake.end(), false), 0);
  const std::vector<std::string>& calls = engine.heldResultCalls;
  std::string listed;
  for (const std::string& call : calls) listed += call + "; ";
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (!calls[i].ends_with(" take")) continue;
    // The kind is the word before the first space: for an entry "x take" it is "x", and the entry
    // just before must then start with "x stream".
    const std::string kind = calls[i].substr(0, calls[i].find(' '));
    // Keeps calls[i - 1] within the vector when a take comes first. A failed ASSERT leaves only
    // this helper; the calling test runs on.
    ASSERT_GT(i, 0u) << listed;
    EXPECT_TRUE(calls[i - 1].starts_with(kind + " stream")) << listed;
  }
}

// Two flows at once, the second starting while the first one's stream runs: an import into a second project,
// and a re-clustering or a bake of this one. The engine double holds one import and one cluster result, as the
// engine does, so a flow whose stream ran between another's stream and take would take that other's result.
TEST_F(ResaveTest, AnImportAndAReclusteringAtOnceEachTakeTheirOwnGrouping) {
  const std::int64_t other = addFolderProject(QStringLiteral("other"), true);
  engineAnswers({QStringLiteral("/shots/c.jpg")}, 2);
  // Must be set before the flows are created, as it makes the first stream wait until the other
  // flow has started.
  engine.firstStreamAwaitsAnotherFlow = true;
  OgpImageImportService importer(database(), engine, other, clock());
  OgpReclusterService reclusterer(database(), engine, clock());

  // Both flows are created before either is awaited. Awaiting the import at once would leave its
  // stream waiting for a flow that does not exist yet.
  auto importing = importer.import({QStringLiteral("/shots/c.jpg")}, *session);
  auto reclustering = reclusterer.reclusterFromCachedFaces([] { return false; }, [](double, const QString&) {}, project);
  EXPECT_EQ(await(std::move(importing)), OgpImageImportOutcome::success(1, 0));
  EXPECT_TRUE(await(std::move(reclustering)));

  expectFlowsKeptApart(engine);
  // One take for the import, whose target project is clustered too, and one for the re-clustering.
  EXPECT_EQ(engine.clusterTakes, 2);
  EXPECT_EQ(facesInProject(other, true), 2);
  EXPECT_EQ(faceIds(imageA).size(), 3u);
  EXPECT_EQ(faceIds(imageB).size(), 1u);
  const QString persons = QStringLiteral("SELECT COUNT(DISTINCT cluster_id) FROM ogp_faces WHERE image_id IN (%1, %2)");
  // Four faces but one distinct person. The count is compared rather than the id, because a
  // re-clustering may store the person under another id.
  EXPECT_EQ(queryInt(persons.arg(imageA).arg(imageB)), 1) << "the re-clustering stored its own single person";
}

TEST_F(ResaveTest, AnImportAndABakeAtOnceEachTakeTheirOwnDetections) {
  const std::int64_t other = addFolderProject(QStringLiteral("other"), true);
  // Both flows use the import stream here, so the answer depends on the path: two faces for the
  // baked photo, one for any other. A swapped result would show up as a wrong count in the checks
  // below.
  engine.importOutputOf = [](const ImportBatchCall& call) {
    bridge::OgpImportPipelineBatchOutput output;
    for (const auto& input : call.inputs) {
      const QString path = QString::fromStdString(input.path);
      output.image_results.push_back(analysedPhoto(path, path == QStringLiteral("/bake.jpg") ? 2 : 1));
    }
    return output;
  };
  engine.firstStreamAwaitsAnotherFlow = true;
  OgpImageImportService importer(database(), engine, other, clock());
  OgpImageBakeService baker(database(), engine, clock());

  auto importing = importer.import({QStringLiteral("/shots/c.jpg")}, *session);
  auto baking = baker.redetectAndPersist(QStringLiteral("/bake.jpg"), false, imageA, [](double, const QString&) {},
                                         facesOfA());
  EXPECT_EQ(await(std::move(importing)), OgpImageImportOutcome::success(1, 0));
  await(std::move(baking));

  expectFlowsKeptApart(engine);
  EXPECT_EQ(engine.importTakes, 2);
  // Counted with or without a person, since this test scripts detections only and no grouping.
  EXPECT_EQ(facesInProject(other, false), 1);
  EXPECT_EQ(count(QStringLiteral("ogp_baked_faces")), 2) << "the bake stored the baked photo's two faces";
}

TEST_F(ResaveTest, AnImportKeepsReplacementsExpressionEditsTimelineAndBakedLinks) {
  const std::int64_t baked = addBakedImage(imageA);
  const std::int64_t bakedFace = addBakedFace(baked, imageA, a[2]);
  // The two replacements differ in mode, json, blend_seq and baked link, so values mixed up
  // between rows would be noticed.
  addReplacement(a[1], b1, 2, QStringLiteral("{\"blink\":5}"), 7);
  addReplacement(a[2], b1, 0, QString(), 3, bakedFace);
  engineAnswers({QStringLiteral("/shots/c.jpg")}, 1);

  ASSERT_EQ(runImport(project, {QStringLiteral("/shots/c.jpg")}), OgpImageImportOutcome::success(1, 0));

  const auto newA = faceIds(imageA);
  const auto newB = faceIds(imageB);
  ASSERT_EQ(newA.size(), 3u);
  ASSERT_EQ(newB.size(), 1u);
  // Without new ids the checks below would prove nothing, as untouched rows would satisfy them as
  // well.
  EXPECT_NE(newA[1], a[1]) << "the faces were stored again";
  const QString row = QStringLiteral("SELECT %1 FROM ogp_face_replacements WHERE target_face_id = %2");
  // The source lies on photo B, so both ends of a replacement have to be moved to new ids, even
  // across photos.
  EXPECT_EQ(queryInt(row.arg(QStringLiteral("source_face_id")).arg(newA[1])), newB[0]);
  EXPECT_EQ(queryInt(row.arg(QStringLiteral("fusion_mode")).arg(newA[1])), 2);
  EXPECT_EQ(queryText(row.arg(QStringLiteral("expression_controls_json")).arg(newA[1])), QStringLiteral("{\"blink\":5}"));
  EXPECT_EQ(queryInt(row.arg(QStringLiteral("blend_seq")).arg(newA[1])), 7);
  EXPECT_EQ(queryInt(row.arg(QStringLiteral("target_baked_face_id")).arg(newA[2])), bakedFace);
  EXPECT_EQ(queryInt(row.arg(QStringLiteral("blend_seq")).arg(newA[2])), 3);
  // The baked row keeps its own id; only its link to the original face follows the new one.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT original_face_id FROM ogp_baked_faces WHERE id = %1").arg(bakedFace)), newA[2]);
  // Compared with the person of the new face and not with the member person, whose id need not
  // outlast the new grouping.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT cluster_id FROM ogp_baked_faces WHERE id = %1").arg(bakedFace)),
            queryInt(QStringLiteral("SELECT cluster_id FROM ogp_faces WHERE id = %1").arg(newA[2])));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT has_closed_eye FROM ogp_faces WHERE id = %1").arg(newA[0])), 1)
      << "the stored eye state is carried over";
}

TEST_F(ResaveTest, ReclusteringKeepsTheSameAndWritesNothingWhenCancelledMidStream) {
  addReplacement(a[1], b1, 2, QStringLiteral("{\"smile\":3}"), 5);
  OgpReclusterService service(database(), engine, clock());
  engine.clusterItems = {{"c", 0, 4, 0.1, ""}, {"c", 1, 4, 0.5, ""}};
  bool cancelled = false;
  // The flag turns true just before the second item, so the stream is cut after it has begun and
  // before a result could be taken.
  engine.beforeClusterItem = [&](std::size_t i) { cancelled = i == 1; };
  std::vector<double> fractions;
  auto report = [&](double f, const QString&) { fractions.push_back(f); };

  EXPECT_FALSE(await(service.reclusterFromCachedFaces([&] { return cancelled; }, report, project)));
  EXPECT_EQ(engine.clusterStreamsCancelled, 1);
  EXPECT_EQ(engine.clusterTakes, 0);
  // Equal ids prove that no save took place, because a save would have replaced them.
  EXPECT_EQ(faceIds(imageA), a) << "nothing was written";
  ASSERT_EQ(fractions.size(), 3u);
  EXPECT_EQ(fractions[0], 0.05);
  EXPECT_EQ(fractions[1], 0.12);
  // Progress moves through a span of 0.58 that starts at 0.12. One step of the four in the
  // scripted items gives 0.12 + 0.145 = 0.265. The items' own values 0.1 and 0.5 play no part;
  // they would give 0.178 and 0.41. The sum is rounded, hence the tolerance.
  EXPECT_NEAR(fractions[2], 0.12 + 0.58 / 4, 1e-12);

  cancelled = false;
  engine.beforeClusterItem = nullptr;
  fractions.clear();
  // The same service and engine are used again, so anything the cancelled run had left held would
  // show here.
  ASSERT_TRUE(await(service.reclusterFromCachedFaces([] { return false; }, report, project)));
  const auto newA = faceIds(imageA);
  ASSERT_EQ(newA.size(), 3u);
  EXPECT_EQ(queryText(QStringLiteral("SELECT expression_controls_json FROM ogp_face_replacements WHERE target_face_id = %1")
                          .arg(newA[1])),
            QStringLiteral("{\"smile\":3}"));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT blend_seq FROM ogp_face_replacements WHERE target_face_id = %1").arg(newA[1])), 5);
  EXPECT_EQ(fractions.back(), 1.0);
  // A single entry for both runs: the cancelled one added none.
  EXPECT_EQ(engine.lockHeldAtTake, std::vector<bool>{true});
}

TEST_F(ResaveTest, ReclusteringWithoutPhotosOrWithoutFaces) {
  OgpReclusterService service(database(), engine, clock());
  int reports = 0;
  auto report = [&](double, const QString&) { ++reports; };
  const std::int64_t empty = addFolderProject(QStringLiteral("empty"));
  EXPECT_TRUE(await(service.reclusterFromCachedFaces([] { return false; }, report, empty)));
  // Checked before the second run, which shares the counter and may report.
  EXPECT_EQ(reports, 0);
  const std::int64_t faceless = addFolderProject(QStringLiteral("faceless"));
  addPhoto(faceless, QStringLiteral("/f/x.jpg"));
  EXPECT_FALSE(await(service.reclusterFromCachedFaces([] { return false; }, report, faceless)));
  // Covers both runs: neither a project without photos nor one without faces gets as far as the
  // engine.
  EXPECT_TRUE(engine.clusterCalls.empty());
}

TEST_F(ResaveTest, ABakeLinksOverlappingFacesAndAddsTheRest) {
  // Read before the updates below, so these copies still hold the old positions.
  const auto originals = facesOfA();
  exec(QStringLiteral("UPDATE ogp_faces SET x = 500 WHERE id = %1").arg(a[1]));
  exec(QStringLiteral("UPDATE ogp_faces SET x = 900 WHERE id = %1").arg(a[2]));
  // The third face is left out of the list handed to the bake.
  std::vector<OgpFaceModel> two(originals.begin(), originals.begin() + 2);
  // Repeats the database change in the copy, so that the list and the stored row agree.
  two[1].x = 500;
  // Three detections: over face 1 (box 10, 20, 30, 40), over face 2 (moved to 500), and a new one.
  bridge::ImageFaceResult result;
  result.image_path = "/bake.jpg";
  // The boxes are 30 wide and span 10 to 40, 500 to 530 and 2000 to 2030. The last touches no
  // stored face, not even the one moved to 900.
  for (const float x : {10.0f, 500.0f, 2000.0f}) {
    bridge::FaceDetection detection;
    detection.box = {x, 20, 30, 40};
    result.faces.push_back(detection);
    // One embedding per detection, in the same order as the faces.
    result.embeddings.push_back({x, 1});
  }
  result.width = 800;
  result.height = 600;
  engine.importOutput.image_results = {result};
  // Eye values follow the order of the detections; only the third is shut, which is the one that
  // becomes a new face.
  engine.importOutput.eye_results.push_back({"/bake.jpg", {}, {0.9f, 0.8f, 0.1f}, {false, false, true}, std::nullopt});
  OgpImageBakeService service(database(), engine, clock());

  await(service.redetectAndPersist(QStringLiteral("/bake.jpg"), true, imageA, [](double, const QString&) {}, two));

  EXPECT_EQ(engine.importCalls.at(0).inputs.at(0).path, "/bake.jpg");
  EXPECT_EQ(engine.lockHeldAtTake, std::vector<bool>{true}) << "the bake takes its detections under the lock";
  EXPECT_EQ(count(QStringLiteral("ogp_baked_images")), 1);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_faces WHERE image_id = %1").arg(imageA)), 4);
  // Baked rows are read by insertion order, so offset 0, 1 and 2 match the three detections.
  const QString baked = QStringLiteral("SELECT original_face_id FROM ogp_baked_faces ORDER BY id LIMIT 1 OFFSET %1");
  EXPECT_EQ(queryInt(baked.arg(0)), a[0]);
  EXPECT_EQ(queryInt(baked.arg(1)), a[1]);
  const std::int64_t added = queryInt(baked.arg(2));
  EXPECT_GT(added, b1) << "the third detection became a new face of the photo";
  // A face added by a bake belongs to no person yet.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT cluster_id FROM ogp_faces WHERE id = %1").arg(added)), -1);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT has_closed_eye FROM ogp_faces WHERE id = %1").arg(added)), 1);
  // The baked face takes over the person of the face it is linked to.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT cluster_id FROM ogp_baked_faces ORDER BY id LIMIT 1")), person);
}

TEST_F(ResaveTest, AFailedBakeWriteLeavesTheFormerBakedRows) {
  const std::int64_t baked = addBakedImage(imageA);
  addBakedFace(baked, imageA, a[0]);
  engine.importOutput.image_results = {analysedPhoto(QStringLiteral("/bake.jpg"), 1)};
  // Lets the flow run up to the insert of the baked photo and then aborts it. SQLite shows a
  // temporary trigger only to the connection that created it, so the service has to write through
  // that same connection.
  exec(QStringLiteral("CREATE TEMP TRIGGER refuse_bake BEFORE INSERT ON ogp_baked_images BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  OgpImageBakeService service(database(), engine, clock());

  EXPECT_ANY_THROW(await(service.redetectAndPersist(QStringLiteral("/bake.jpg"), false, imageA, [](double, const QString&) {}, {})));

  // The same id, not just one row, shows that the former bake was kept and not written anew.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT id FROM ogp_baked_images")), baked);
  EXPECT_EQ(count(QStringLiteral("ogp_baked_faces")), 1);
  // The bake got no faces to link to, so its detection would have been added to the photo; the
  // count of 3 shows that no such face stayed behind.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_faces WHERE image_id = %1").arg(imageA)), 3);
}

TEST_F(ResaveTest, ABakeWithoutAResultFailsAndRemovingBakedDataNeedsNoFiles) {
  // The engine is left unscripted, so its output holds no image result.
  OgpImageBakeService service(database(), engine, clock());
  try {
    await(service.redetectAndPersist(QStringLiteral("/bake.jpg"), false, imageA, [](double, const QString&) {}, {}));
    // Reached only when nothing was thrown. An exception of another type passes the catch below
    // and fails the test as well.
    ADD_FAILURE() << "no image result must fail";
  } catch (const OgpBakeError& error) {
    EXPECT_STREQ(error.what(), "烘焙图人脸检测失败");
  }
  addBakedFace(addBakedImage(imageA), imageA, a[0]);
  await(service.removeBakedDataForImage(imageA, folder(QStringLiteral("resave"))));
  EXPECT_EQ(count(QStringLiteral("ogp_baked_images")), 0);
  EXPECT_EQ(count(QStringLiteral("ogp_baked_faces")), 0);
}

}  // namespace
}  // namespace ogp_import_test
