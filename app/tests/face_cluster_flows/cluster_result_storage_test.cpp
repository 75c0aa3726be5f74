// Storing a clustering result and clearing it again, straight on the repositories: which faces are kept,
// how clusters become persons and suspected clusters with covers, photo counts, default names and target
// links, what a reset removes and keeps, deleting one target person, and which target embeddings a run
// may use.
#include <gtest/gtest.h>

#include "face_cluster/service/fc_clustering_run.h"
#include "face_cluster/data/cluster_repository.h"
#include "data/face/face_feature.h"
#include "face_cluster/data/target_person_repository.h"
#include "face_cluster_data/fc_data_fixture.h"
#include "face_cluster_flows/fc_clustering_fixture.h"

namespace fc_clustering_test {
namespace {

// Saves hand-made engine results through ClusterRepository, or deletes and resets through the
// repositories, and then reads the tables back with plain SQL. The tests follow single faces
// through storage by their box x, which serves as the face's identity, so the faces a test looks
// up need distinct x values. The current project id is shared state: SetUp creates the project,
// the helpers write into it, and a test may switch to another. The last test needs no database,
// because it only filters target persons in memory.
class ClusterResultStorageTest : public fc_test::FcDataFixture {
 protected:
  void SetUp() override {
    // The base class has to run first, as addProject writes to the database that the base fixture
    // provides.
    FcDataFixture::SetUp();
    projectId = addProject(QStringLiteral("年会"));
  }

  // Builds a new repository for each save, so nothing can carry over in the object between two
  // saves. An exception from the save comes out of await, which the test of a failing save relies
  // on.
  void save(std::vector<bridge::FaceCluster> clusters, std::vector<bridge::ImageFaceResult> results,
            std::vector<TargetPersonModel> targets = {}) {
    ClusterRepository repository(database(), clock());
    await(repository.saveClusterResult(std::move(clusters), std::move(results), projectId, std::move(targets)));
  }
  // The cluster id of the stored face at box x = `x`; -1 when it has none, -2 when no such face is stored.
  std::int64_t clusterOfFace(float x) {
    // Counting first keeps two outcomes apart: a face that was not stored gives -2, while a stored
    // face with an empty cluster_id gives -1 from the query below.
    if (queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces WHERE x = %1").arg(x)) == 0) return -2;
    return queryInt(QStringLiteral("SELECT cluster_id FROM fc_faces WHERE x = %1").arg(x));
  }
  std::int64_t clusterNamed(const QString& name) {
    return queryInt(QStringLiteral("SELECT id FROM fc_clusters WHERE name = '%1'").arg(name));
  }
  // Stores a person together with one reference face. Several persons may be given the same
  // imageId, which is how the tests build a shared reference photo.
  std::int64_t addTargetPerson(std::int64_t imageId, const QByteArray& feature) {
    return write([=, this](SqliteConnection& db) {
      db.prepare("INSERT INTO fc_target_persons (project_id, created_at, updated_at) VALUES (?, 0, 0)").bind(1, projectId).run();
      // Has to be read before the next insert, because that insert replaces the connection's last
      // row id.
      const std::int64_t personId = db.lastInsertRowId();
      db.prepare(
            "INSERT INTO fc_target_person_faces (target_person_id, target_person_image_id, feature, x, y, width, height, "
            "created_at) VALUES (?, ?, ?, 0, 0, 1, 1, 0)")
          .bind(1, personId)
          .bind(2, imageId)
          .bindBlob(3, feature)
          .run();
      return personId;
    });
  }
  // The path is the same for each call, so reference photos are told apart only by the returned
  // id.
  std::int64_t addTargetPhoto() {
    return write([this](SqliteConnection& db) {
      db.prepare("INSERT INTO fc_target_person_images (project_id, path, created_at) VALUES (?, '/ref.jpg', 0)")
          .bind(1, projectId)
          .run();
      return db.lastInsertRowId();
    });
  }

  std::int64_t projectId = 0;
};

TEST_F(ClusterResultStorageTest, FacesOfPhotosTheProjectHoldsAreStoredWithBoxFeatureAndLandmarks) {
  const std::int64_t kept = addImage(projectId, QStringLiteral("/p/a.jpg"));
  addImage(projectId, QStringLiteral("/p/removed.jpg"), 0, 1);
  const std::int64_t elsewhere = addProject(QStringLiteral("别的"));
  addImage(elsewhere, QStringLiteral("/p/other.jpg"));

  // The indices 0 to 3 count the faces of all three results, although just the two faces of a.jpg
  // end up stored.
  save({cluster(0, {0, 1, 2, 3}, 0)},
       {photoResult(QStringLiteral("/p/a.jpg"), {face(10, 0.75f, true), face(20)}),
        photoResult(QStringLiteral("/p/removed.jpg"), {face(30)}),
        photoResult(QStringLiteral("/p/other.jpg"), {face(40)})});

  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces")), 2) << "only the photo this project still holds";
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces WHERE image_id = %1").arg(kept)), 2);
  write([](SqliteConnection& db) {
    SqliteStatement row = db.prepare(
        "SELECT x, y, width, height, confidence, feature, left_eye_x, right_mouth_y FROM fc_faces WHERE x = 10");
    EXPECT_TRUE(row.step());
    EXPECT_EQ(row.real(1), 11.0);
    EXPECT_EQ(row.real(2), 40.0);
    EXPECT_EQ(row.real(3), 50.0);
    EXPECT_FLOAT_EQ(static_cast<float>(row.real(4)), 0.75f);
    const QByteArray feature = row.blob(5);
    EXPECT_EQ(feature.size(), 12) << "three little-endian floats, no header";
    // 10.0f has the bit pattern 0x41200000, so its lowest byte comes first and the four bytes read
    // 00 00 20 41.
    EXPECT_EQ(feature.left(4), QByteArray::fromHex("00002041")) << "10.0f in little-endian order";
    EXPECT_EQ(decodeFaceFeature(feature), (std::vector<float>{10, 0.5f, -1.25f}));
    EXPECT_EQ(row.real(6), 11.0);
    EXPECT_EQ(row.real(7), 10.0);
    // The second face was made without landmarks. Its column must be NULL rather than 0, since 0
    // would pass for a real coordinate.
    SqliteStatement plain = db.prepare("SELECT left_eye_x FROM fc_faces WHERE x = 20");
    EXPECT_TRUE(plain.step());
    EXPECT_TRUE(plain.isNull(0)) << "a face without landmarks leaves them empty";
    return 0;
  });
}

TEST_F(ClusterResultStorageTest, FaceIndicesCountEveryResultFaceSoASkippedPhotoDoesNotShiftLaterFaces) {
  addImage(projectId, QStringLiteral("/p/a.jpg"));
  addImage(projectId, QStringLiteral("/p/c.jpg"));
  // Faces 0 (a), 1 and 2 (unknown photo), 3 and 4 (c).
  save({cluster(7, {0, 3}, 3), cluster(8, {1, 2, 4}, 4)},
       {photoResult(QStringLiteral("/p/a.jpg"), {face(10)}),
        photoResult(QStringLiteral("/p/unknown.jpg"), {face(20), face(21)}),
        photoResult(QStringLiteral("/p/c.jpg"), {face(30), face(31)})});

  // Index 3 is the first face of c.jpg because the two faces of the unknown photo use up 1 and 2.
  // If skipped faces were not counted, the face at x = 30 would have index 1 and fall into the
  // other cluster.
  const std::int64_t first = clusterOfFace(10);
  EXPECT_EQ(clusterOfFace(30), first);
  EXPECT_NE(clusterOfFace(31), first);
  EXPECT_EQ(clusterOfFace(20), -2);
  // The cover index follows the same counting: index 4 is the second face of c.jpg, the one at x =
  // 31.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT x FROM fc_faces WHERE id = (SELECT representative_face_id FROM fc_clusters "
                                    "WHERE id = %1)").arg(clusterOfFace(31))),
            31);
}

TEST_F(ClusterResultStorageTest, ClustersBecomePersonsSuspectedClustersOrNothingWithCountsAndDefaultNames) {
  addImage(projectId, QStringLiteral("/p/a.jpg"));
  addImage(projectId, QStringLiteral("/p/b.jpg"));
  // Faces: a 0,1,2 · b 3,4,5,6,7,8,9
  const std::vector<bridge::ImageFaceResult> results = {
      photoResult(QStringLiteral("/p/a.jpg"), {face(0), face(1), face(2)}),
      photoResult(QStringLiteral("/p/b.jpg"), {face(3), face(4), face(5), face(6), face(7), face(8), face(9)})};
  // Each face's x equals its index here, so a cluster's index list can be read directly as x
  // values. Clusters 1 to 3 each hold a face from both photos, which gives every one of them an
  // image count of 2.
  save({cluster(1, {0, 3, 4, 5, 6}, 3),     // 5 faces on two photos
        cluster(2, {1, 7}, 99),             // 2 faces, cover out of range
        cluster(3, {2, 8}, 2, true),        // suspected, 2 faces
        cluster(4, {9}, 9, false, true)},   // stands for no person
       results);

  struct Expected {
    const char* name;
    float anyFace;
    std::int64_t imageCount;
    std::int64_t isolated;
    std::optional<float> cover;
  };
  // Ascending face counts 2 (cluster 2), 2 (suspected), 5: equal counts keep the engine's order.
  const Expected expected[] = {{"人物1", 1, 2, 0, std::nullopt}, {"人物2", 2, 2, 1, 2.0f}, {"人物3", 0, 2, 0, 3.0f}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    const std::int64_t id = clusterNamed(QString::fromUtf8(e.name));
    // Stops before the checks below would run with an id that belongs to no cluster and report
    // misleading differences.
    ASSERT_GT(id, 0);
    EXPECT_EQ(clusterOfFace(e.anyFace), id);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT image_count FROM fc_clusters WHERE id = %1").arg(id)), e.imageCount);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT is_isolated FROM fc_clusters WHERE id = %1").arg(id)), e.isolated);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT target_person_id FROM fc_clusters WHERE id = %1").arg(id)), -1);
    // Cover index 99 points at no face, so the cluster is stored without a representative face.
    // The inner query then matches no face, which this test sees as -1.
    const std::int64_t cover = queryInt(QStringLiteral("SELECT x FROM fc_faces WHERE id = "
                                                       "(SELECT representative_face_id FROM fc_clusters WHERE id = %1)").arg(id));
    EXPECT_EQ(cover, e.cover ? static_cast<std::int64_t>(*e.cover) : -1);
  }
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_clusters")), 3) << "the no-person cluster gets no row";
  // The face is kept although its cluster stands for no person; it merely has no cluster id.
  EXPECT_EQ(clusterOfFace(9), -1);
  // Suspected clusters are left out of person_count but included in cluster_count, hence 2 here
  // and 3 on the next line.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT person_count FROM fc_projects WHERE id = %1").arg(projectId)), 2);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT cluster_count FROM fc_projects WHERE id = %1").arg(projectId)), 3);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_clustered FROM fc_projects WHERE id = %1").arg(projectId)), 1);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT updated_at FROM fc_projects WHERE id = %1").arg(projectId)), nowMs());
  // The clock stands still during the save, so both time columns of all three rows must equal
  // nowMs() exactly.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_clusters WHERE created_at = %1 AND updated_at = %1").arg(nowMs())), 3);
}

TEST_F(ClusterResultStorageTest, DefaultNamesFollowFaceCountsAndPhotoCountsSkipRemovedPhotos) {
  addImage(projectId, QStringLiteral("/p/a.jpg"));
  std::vector<bridge::FaceDetection> faces;
  for (int i = 0; i < 16; ++i) faces.push_back(face(static_cast<float>(i)));
  // The three lists split the indices 0 to 15 without gap or overlap: 5 + 2 + 9 = 16 faces.
  std::vector<uint64_t> five{0, 1, 2, 3, 4}, two{5, 6}, nine{7, 8, 9, 10, 11, 12, 13, 14, 15};
  // The clusters arrive with 5, 2 and 9 faces, an order that is not sorted. Numbering by ascending
  // count must give the one with 2 faces 人物1, the one with 5 人物2 and the one with 9 人物3.
  save({cluster(1, five, 0), cluster(2, two, 5), cluster(3, nine, 7)}, {photoResult(QStringLiteral("/p/a.jpg"), faces)});
  EXPECT_EQ(clusterOfFace(0), clusterNamed(QStringLiteral("人物2")));
  EXPECT_EQ(clusterOfFace(5), clusterNamed(QStringLiteral("人物1")));
  EXPECT_EQ(clusterOfFace(7), clusterNamed(QStringLiteral("人物3")));
  // The largest value being 1 covers all three clusters at once. A count of faces instead of
  // distinct photos would give 9.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT MAX(image_count) FROM fc_clusters")), 1) << "several faces, one photo";
}

TEST_F(ClusterResultStorageTest, TargetIndicesLinkTheKeptPersonsAndIndicesBeyondThemLinkNothing) {
  addImage(projectId, QStringLiteral("/p/a.jpg"));
  const std::int64_t photo = addTargetPhoto();
  TargetPersonModel second, third;
  second.id = addTargetPerson(photo, encodeFaceFeature(std::vector<float>{1}));
  third.id = addTargetPerson(photo, encodeFaceFeature(std::vector<float>{2}));
  // The last argument is a position in the list of target persons handed to the same save, not a
  // database id. Position 0 is `second`, 1 is `third`, and 2 has no entry; cluster 4 names no
  // target.
  save({cluster(1, {0}, 0, false, false, 0), cluster(2, {1, 2}, 1, false, false, 1),
        cluster(3, {3, 4, 5}, 3, false, false, 2), cluster(4, {6, 7, 8, 9}, 6)},
       {photoResult(QStringLiteral("/p/a.jpg"), {face(0), face(1), face(2), face(3), face(4), face(5), face(6), face(7),
                                                 face(8), face(9)})},
       {second, third});
  auto targetOf = [&](float x) {
    return queryInt(QStringLiteral("SELECT target_person_id FROM fc_clusters WHERE id = %1").arg(clusterOfFace(x)));
  };
  EXPECT_EQ(targetOf(0), second.id);
  EXPECT_EQ(targetOf(1), third.id);
  // A position outside the list leaves the link empty, and the cluster itself is still stored.
  EXPECT_EQ(targetOf(3), -1) << "index 2 lies beyond the two kept persons";
  EXPECT_EQ(targetOf(6), -1);
}

TEST_F(ClusterResultStorageTest, AFailingSaveLeavesNothingBehind) {
  addImage(projectId, QStringLiteral("/p/a.jpg"));
  // The trigger lets inserts through and aborts the first update of a cluster's name. The save
  // thus fails at a point where rows have already been written, and only a rollback of the whole
  // save can leave the tables empty.
  exec(QStringLiteral("CREATE TRIGGER refuse_names BEFORE UPDATE OF name ON fc_clusters BEGIN SELECT RAISE(ABORT, 'no'); END"));
  EXPECT_THROW(save({cluster(1, {0}, 0)}, {photoResult(QStringLiteral("/p/a.jpg"), {face(1)})}), std::exception);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces")), 0);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_clusters")), 0);
  // The project's flag belongs to the same transaction. Left at 1, it would announce a result that
  // has no rows.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_clustered FROM fc_projects WHERE id = %1").arg(projectId)), 0);
}

TEST_F(ClusterResultStorageTest, ResetClearsScenesPersonsFacesAndFlagsAndKeepsTargetPersonsAndRemovedPhotosFaces) {
  struct Case {
    const char* name;
    bool withPersons;
  };
  // Both cases run in one database, and the first leaves its target person and the removed photo's
  // face behind. That is why the checks below filter by project, photo or row id.
  for (const Case c : {Case{"clustered and split", true}, Case{"no persons", false}}) {
    SCOPED_TRACE(c.name);
    // Switches the shared id, so that addTargetPerson and addTargetPhoto write into the project of
    // this case.
    projectId = addProject(QString::fromUtf8(c.name));
    const std::int64_t shown = addImage(projectId, QStringLiteral("/p/shown.jpg"));
    const std::int64_t removed = addImage(projectId, QStringLiteral("/p/removed.jpg"), 0, 1);
    const std::int64_t person = c.withPersons ? addCluster(projectId, 1) : 0;
    // Without persons the faces are stored with no cluster id, which shows that a reset also works
    // when there is no cluster to delete.
    const std::optional<std::int64_t> clusterId = c.withPersons ? std::optional(person) : std::nullopt;
    addFace(shown, clusterId);
    const std::int64_t removedFace = addFace(removed, clusterId);
    // Links the scene to the removed photo on purpose. Its face survives the reset, but its scene
    // link must go, or it would point to a deleted scene.
    link(removed, addScene(projectId, QStringLiteral("场景一"), 0));
    const std::int64_t target = addTargetPerson(addTargetPhoto(), encodeFaceFeature(std::vector<float>{1}));
    // Gives all four columns values other than zero, so that a column the reset forgets shows up
    // in the sum below.
    exec(QStringLiteral("UPDATE fc_projects SET is_clustered = 1, person_count = 4, cluster_count = 5, is_scene_split = 1 "
                        "WHERE id = %1").arg(projectId));
    // Moves the clock past the time of the inserts. The check on updated_at can then pass only if
    // the reset writes the column itself.
    clock()->advanceBy(1000);

    // The temporary repository lives until the end of this statement, so the reset has to be
    // awaited within it.
    await(ClusterRepository(database(), clock()).resetClustering(projectId));

    const QString project = QString::number(projectId);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_clusters WHERE project_id = ") + project), 0);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_scene_clusters WHERE project_id = ") + project), 0);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_image_scenes WHERE image_id = %1").arg(removed)), 0);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces WHERE image_id = %1").arg(shown)), 0);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT cluster_id FROM fc_faces WHERE id = %1").arg(removedFace)), -1)
        << "a removed photo's face stays, without its person";
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_target_persons WHERE id = %1").arg(target)), 1);
    // None of the four columns is negative, so the sum is 0 only if each of them is 0.
    EXPECT_EQ(queryInt(QStringLiteral("SELECT is_clustered + person_count + cluster_count + is_scene_split FROM fc_projects "
                                      "WHERE id = ") + project),
              0);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT updated_at FROM fc_projects WHERE id = ") + project), nowMs());
  }
}

TEST_F(ClusterResultStorageTest, DeletingATargetPersonKeepsAReferencePhotoAnotherPersonStillUses) {
  const std::int64_t shared = addTargetPhoto();
  const std::int64_t first = addTargetPerson(shared, encodeFaceFeature(std::vector<float>{1}));
  const std::int64_t second = addTargetPerson(shared, encodeFaceFeature(std::vector<float>{2}));
  // A cluster that points to the second target person. Deleting that person must clear the link
  // without deleting the cluster.
  const std::int64_t matched = addCluster(projectId, 1, false, second);
  TargetPersonRepository repository(database(), clock());

  // The first person goes while the second still has a face on the shared photo, so the photo row
  // has to stay until the second deletion.
  await(repository.deleteTargetPerson(first));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_target_persons WHERE id = %1").arg(first)), 0);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_target_person_images WHERE id = %1").arg(shared)), 1);

  await(repository.deleteTargetPerson(second));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_target_person_images WHERE id = %1").arg(shared)), 0)
      << "its last user gone, the photo goes";
  // Counts without a filter, which covers the reference faces of both deleted persons.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_target_person_faces")), 0);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT target_person_id FROM fc_clusters WHERE id = %1").arg(matched)), -1)
      << "the person stays, without its link";
}

TEST_F(ClusterResultStorageTest, DeletingAllTargetPersonsLeavesEarlierPersonsUnlinked) {
  const std::int64_t target = addTargetPerson(addTargetPhoto(), encodeFaceFeature(std::vector<float>{1}));
  // Stands for a person from an earlier clustering run. Deleting the targets must leave its row in
  // place with an empty link.
  const std::int64_t person = addCluster(projectId, 3, false, target);
  await(TargetPersonRepository(database(), clock()).deleteAllTargetPersons(projectId));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_target_person_images")), 0);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_target_person_faces")), 0);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT target_person_id FROM fc_clusters WHERE id = %1").arg(person)), -1);
}

TEST(TargetEmbeddingSelection, KeepsPersonsWithWholeFloatFeaturesInOrder) {
  // withFace = false leaves the whole face unset, which is a different case from a face that has
  // no feature. The selection has to check the two separately.
  auto person = [](std::int64_t id, std::optional<QByteArray> feature, bool withFace = true) {
    TargetPersonModel model;
    model.id = id;
    if (withFace) {
      model.face = TargetPersonFaceModel{};
      model.face->feature = std::move(feature);
    }
    return model;
  };
  // A feature is usable when it is not empty and its length is a multiple of the 4 bytes of a
  // float. Seven bytes fail, while persons 2 and 6 carry 8 and 4 bytes and give 2 and 1 values.
  const std::vector<TargetPersonModel> persons = {
      person(1, QByteArray(7, '\0')),                               // broken length
      person(2, encodeFaceFeature(std::vector<float>{0.5f, -2})),  // usable
      person(3, std::nullopt),                                     // no feature
      person(4, QByteArray()),                                     // empty
      person(5, std::nullopt, false),                              // no reference face
      person(6, encodeFaceFeature(std::vector<float>{3})),         // usable
  };
  const FcTargetEmbeddings targets = selectTargetEmbeddings(persons);
  // The stored floats are widened to double. 0.5, -2 and 3 are exact in both types, so an exact
  // comparison works here.
  EXPECT_EQ(targets.embeddings, (std::vector<std::vector<double>>{{0.5, -2.0}, {3.0}}));
  // Embeddings and persons run in parallel: entry i of one belongs to entry i of the other.
  // Dropping a person from just one list would give later embeddings the wrong person.
  ASSERT_EQ(targets.persons.size(), 2u);
  EXPECT_EQ(targets.persons[0].id, 2);
  EXPECT_EQ(targets.persons[1].id, 6);
}

}  // namespace
}  // namespace fc_clustering_test
