// Person clusters: the list with covers and mean confidences, a person's photos in their display order, the
// photos of no person, the cover faces of a project card, and creating and naming clusters.
#include <gtest/gtest.h>

#include "face_cluster/data/cluster_repository.h"
#include "fc_data_fixture.h"

namespace {

using fc_test::FcDataFixture;

class ClusterRepositoryTest : public FcDataFixture {
 protected:
  void SetUp() override {
    FcDataFixture::SetUp();
    _clusters = std::make_unique<ClusterRepository>(database(), clock());
    _project = addProject(QStringLiteral("p"));
  }

  std::unique_ptr<ClusterRepository> _clusters;
  std::int64_t _project = 0;
};

TEST_F(ClusterRepositoryTest, ListCarriesCoverFacesAndMeanConfidencesLargestFirst) {
  const std::int64_t kept = addImage(_project, QStringLiteral("/kept.jpg"));
  const std::int64_t deleted = addImage(_project, QStringLiteral("/deleted.jpg"), 0, 1);
  const std::int64_t small = addCluster(_project, 1);
  const std::int64_t large = addCluster(_project, 5, true);
  const std::int64_t none = addCluster(_project, 3);
  setRepresentativeFace(small, addFace(kept, small, 0.9));
  addFace(kept, small, 0.7);
  addFace(kept, small);
  setRepresentativeFace(large, addFace(deleted, large, 0.5));
  addFace(kept, none);

  const std::vector<ClusterModel> clusters = await(_clusters->getProjectClusters(_project));
  ASSERT_EQ(clusters.size(), 3U);
  EXPECT_EQ(clusters[0].id, large);
  EXPECT_TRUE(clusters[0].isIsolated);
  EXPECT_TRUE(clusters[0].representativeFaceId.has_value());
  EXPECT_FALSE(clusters[0].representativeFace.has_value()) << "its cover lies on a deleted photo";
  EXPECT_FALSE(clusters[0].averageConfidence.has_value()) << "faces on deleted photos do not count";
  EXPECT_EQ(clusters[1].id, none);
  EXPECT_FALSE(clusters[1].averageConfidence.has_value());
  EXPECT_EQ(clusters[2].id, small);
  ASSERT_TRUE(clusters[2].representativeFace.has_value());
  ASSERT_TRUE(clusters[2].representativeFace->image.has_value());
  EXPECT_EQ(clusters[2].representativeFace->image->path, QStringLiteral("/kept.jpg"));
  EXPECT_DOUBLE_EQ(clusters[2].averageConfidence.value_or(0), 0.8);
}

TEST_F(ClusterRepositoryTest, ClusterFacesSkipDeletedPhotosAndComeById) {
  const std::int64_t a = addImage(_project, QStringLiteral("/a.jpg"));
  const std::int64_t gone = addImage(_project, QStringLiteral("/gone.jpg"), 0, 1);
  const std::int64_t cluster = addCluster(_project);
  const std::int64_t first = addFace(a, cluster);
  addFace(gone, cluster);
  const std::int64_t third = addFace(a, cluster);
  addFace(a);
  std::vector<std::int64_t> ids;
  for (const FaceModel& face : await(_clusters->getClusterFaces(cluster))) {
    ids.push_back(face.id);
    EXPECT_EQ(face.image.value_or(ImageModel{}).id, a);
  }
  EXPECT_EQ(ids, (std::vector<std::int64_t>{first, third}));
  EXPECT_FALSE(await(_clusters->getRepresentativeFace(404)).has_value());
}

TEST_F(ClusterRepositoryTest, PersonPhotosPutLoneFacesFirstThenNaturalNamesThenIds) {
  const std::int64_t person = addCluster(_project);
  const std::int64_t other = addCluster(_project);
  struct Photo {
    const char* path;
    int otherFaces;
  };
  for (const Photo& photo : {Photo{"/x/IMG_10.jpg", 0}, Photo{"/y/group.jpg", 2}, Photo{"/y/IMG_2.jpg", 0},
                             Photo{"/z/IMG_2.jpg", 0}, Photo{"/a/pair.jpg", 1}}) {
    const std::int64_t image = addImage(_project, QString::fromUtf8(photo.path));
    addFace(image, person);
    for (int i = 0; i < photo.otherFaces; ++i) addFace(image, i == 0 ? std::optional(other) : std::nullopt);
  }
  const std::int64_t deleted = addImage(_project, QStringLiteral("/IMG_1.jpg"), 0, 1);
  addFace(deleted, person);

  QStringList order;
  for (const ImageModel& image : await(_clusters->getClusterImages(person))) order << image.path;
  EXPECT_EQ(order, (QStringList{"/y/IMG_2.jpg", "/z/IMG_2.jpg", "/x/IMG_10.jpg", "/a/pair.jpg", "/y/group.jpg"}));
}

TEST_F(ClusterRepositoryTest, CoverFacesAreThoseOfTheNineLargestConfirmedPersons) {
  const std::int64_t image = addImage(_project, QStringLiteral("/a.jpg"));
  const std::int64_t deleted = addImage(_project, QStringLiteral("/d.jpg"), 0, 1);
  std::vector<std::int64_t> expected;
  for (int size = 1; size <= 12; ++size) {
    const std::int64_t cluster = addCluster(_project, size);
    const std::int64_t face = addFace(image, cluster);
    setRepresentativeFace(cluster, face);
    if (size > 3) expected.insert(expected.begin(), face);
  }
  const std::int64_t isolated = addCluster(_project, 100, true);
  setRepresentativeFace(isolated, addFace(image, isolated));
  const std::int64_t onDeleted = addCluster(_project, 50);
  setRepresentativeFace(onDeleted, addFace(deleted, onDeleted));
  addCluster(_project, 60);  // no cover face

  std::vector<std::int64_t> covers;
  for (const FaceModel& face : await(_clusters->getProjectClustersRepresentativeFaces(_project))) covers.push_back(face.id);
  EXPECT_EQ(covers, expected);
}

TEST_F(ClusterRepositoryTest, UnclassifiedPhotosHaveNoFaceInAnyCluster) {
  const std::int64_t cluster = addCluster(_project);
  const std::int64_t isolated = addCluster(_project, 0, true);
  const std::int64_t noFace = addImage(_project, QStringLiteral("/empty.jpg"));
  const std::int64_t loose = addImage(_project, QStringLiteral("/loose.jpg"));
  addFace(loose);
  addFace(loose);
  const std::int64_t inPerson = addImage(_project, QStringLiteral("/person.jpg"));
  addFace(inPerson, cluster);
  addFace(inPerson);
  const std::int64_t inIsolated = addImage(_project, QStringLiteral("/isolated.jpg"));
  addFace(inIsolated, isolated);
  addImage(_project, QStringLiteral("/deleted.jpg"), 0, 1);

  std::vector<std::int64_t> ids;
  for (const ImageModel& image : await(_clusters->getUnclassifiedImages(_project))) ids.push_back(image.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{noFace, loose}));
  EXPECT_EQ(await(_clusters->getUnclassifiedImageCount(_project)), 2);
}

TEST_F(ClusterRepositoryTest, CreatedAndRenamedClustersCarryTheirNamesAndTimes) {
  const ClusterModel created = await(_clusters->createCluster(_project, QStringLiteral("新人物")));
  EXPECT_EQ(created.name, QStringLiteral("新人物"));
  EXPECT_EQ(created.createdAt, nowMs());
  EXPECT_FALSE(created.isIsolated);
  const std::vector<ClusterModel> listed = await(_clusters->getProjectClusters(_project));
  ASSERT_EQ(listed.size(), 1U);
  EXPECT_EQ(listed[0], created);
  EXPECT_FALSE(await(_clusters->createCluster(_project, std::nullopt)).name.has_value());

  clock()->advanceBy(1000);
  EXPECT_EQ(await(_clusters->updateClusterName(created.id, QStringLiteral("张三"))), 1);
  EXPECT_EQ(await(_clusters->updateClusterName(404, QStringLiteral("无"))), 0);
  await(_clusters->updateClusterNameWithNamedCoverPath(created.id, QStringLiteral("李四"), QStringLiteral("/covers/1.jpg")));
  ClusterModel renamed;
  for (ClusterModel& cluster : await(_clusters->getProjectClusters(_project))) {
    if (cluster.id == created.id) renamed = cluster;
  }
  EXPECT_EQ(renamed.name, QStringLiteral("李四"));
  EXPECT_EQ(renamed.namedCoverImagePath, QStringLiteral("/covers/1.jpg"));
  EXPECT_EQ(renamed.updatedAt, nowMs());

  await(_clusters->clearNamedCoverImagePathByProject(_project));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_clusters WHERE named_cover_image_path IS NOT NULL")), 0);
}

}  // namespace
