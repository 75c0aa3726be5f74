// The repository side of the person edits: merges and deletions, the photo count, the cover-face rules,
// names, the isolated flag and the face of a person on a photo.
#include <gtest/gtest.h>

#include <functional>

#include "face_cluster/data/cluster_repository.h"
#include "fc_edits_fixture.h"

namespace fc_test {
namespace {

// Gives the tests a fresh repository for each call, so nothing but the database and the clock
// carries over from one edit to the next. The temporary repository lives until the end of the full
// expression, which is why the calls are awaited in the same statement: a task kept and awaited
// later would outlive its repository.
class ClusterRepositoryEdits : public FcEditsFixture {
 protected:
  ClusterRepository repository() { return ClusterRepository(database(), clock()); }
  // Sets the flag and nothing else: the photo's faces, their cluster and the stored image_count
  // stay as they were, so a correct count afterwards must come from the repository.
  void markDeleted(std::int64_t imageId) { exec(QStringLiteral("UPDATE fc_images SET is_deleted = 1 WHERE id = %1").arg(imageId)); }
  std::int64_t updatedAt(std::int64_t clusterId) {
    return queryInt(QStringLiteral("SELECT updated_at FROM fc_clusters WHERE id = %1").arg(clusterId));
  }
};

// Before the merge the stored photo counts are 2, 3 (the shared photo included) and 3. Adding them
// up would give 8, while the distinct live photos are 6, so the test tells a real recount from a
// sum.
TEST_F(ClusterRepositoryEdits, MergeMovesEveryFaceAndCountsEachLivePhotoOnce) {
  const std::int64_t target = addPerson(QStringLiteral("甲"), 2);
  const std::int64_t first = addPerson(QStringLiteral("乙"), 2);
  const std::int64_t second = addPerson(QStringLiteral("丙"), 3);
  addFaceOf(first, photosOf[target][0]);  // a photo with faces of two merged persons
  markDeleted(photosOf[second][2]);
  const std::int64_t targetCover = cover(target);
  // Moves the time on, so that a timestamp left from the arrangement cannot pass for the merge's
  // own.
  clock()->advanceBy(5000);

  const std::int64_t result = await(repository().mergeClusters({first, second}, target));

  EXPECT_EQ(result, target);
  EXPECT_EQ(imageCount(target), 2 + 2 + 2);  // the shared photo once, the deleted one not at all
  // Faces are not filtered as photos are: the one on the deleted photo moves too, which makes 8
  // faces on 6 counted photos.
  EXPECT_EQ(facesOf(target), 2 + 3 + 3);
  EXPECT_FALSE(clusterExists(first));
  EXPECT_FALSE(clusterExists(second));
  EXPECT_EQ(cover(target), targetCover);
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM fc_clusters WHERE id = %1").arg(target)), QStringLiteral("甲"));
  EXPECT_EQ(updatedAt(target), nowMs());
}

// Here the target stands first in the source list. Deleting all listed clusters after moving the
// faces would remove the target as well, so it has to be left out of the deletion.
TEST_F(ClusterRepositoryEdits, MergeNeverDeletesTheTargetNamedAmongTheSources) {
  const std::int64_t target = addPerson(QStringLiteral("甲"), 1);
  const std::int64_t source = addPerson(QStringLiteral("乙"), 1);
  await(repository().mergeClusters({target, source}, target));
  EXPECT_TRUE(clusterExists(target));
  EXPECT_EQ(facesOf(target), 2);
  EXPECT_EQ(imageCount(target), 2);
}

// Deleting a person removes the cluster row but no face row: the four faces remain, and those of
// the two deleted clusters read back as -1. One of the two is isolated, so the flag must not
// protect a cluster from deletion.
TEST_F(ClusterRepositoryEdits, DeleteLeavesTheFacesWithoutAPersonAndOtherClustersAlone) {
  const std::int64_t gone = addPerson(QStringLiteral("甲"), 2);
  const std::int64_t alsoGone = addPerson(QStringLiteral("乙"), 1, true);
  const std::int64_t kept = addPerson(QStringLiteral("丙"), 1);
  const std::int64_t facesBefore = queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces"));

  // An empty list must run through as a no-op, neither failing nor deleting without a condition.
  await(repository().deleteClusters({}));
  EXPECT_TRUE(clusterExists(gone));
  await(repository().deleteClusters({gone, alsoGone}));

  EXPECT_FALSE(clusterExists(gone));
  EXPECT_FALSE(clusterExists(alsoGone));
  EXPECT_TRUE(clusterExists(kept));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces")), facesBefore);
  EXPECT_EQ(faceCluster(facesOnPhotos[gone][1]), -1);
  EXPECT_EQ(faceCluster(facesOnPhotos[alsoGone][0]), -1);
  EXPECT_EQ(faceCluster(facesOnPhotos[kept][0]), kept);
}

// Three photos with four faces, one photo deleted: photos 0 and 2 remain, so the count is 2.
// Counting faces on live photos would give 3, as photo 0 has two of them.
TEST_F(ClusterRepositoryEdits, PhotoCountLeavesOutDeletedPhotosAndCountsAPhotoOnce) {
  const std::int64_t person = addPerson(QStringLiteral("甲"), 3);
  addFaceOf(person, photosOf[person][0]);
  // The stored count is still 3 at this point, since marking a photo does not recount.
  markDeleted(photosOf[person][1]);
  clock()->advanceBy(7000);
  await(repository().updateClusterImageCount(person));
  EXPECT_EQ(imageCount(person), 2);
  EXPECT_EQ(updatedAt(person), nowMs());
}

// One row of the cover table. Each row starts from a new person with three photos whose cover is
// the face on the first; arrange damages that state and names the face that must be the cover
// after the call.
struct CoverCase {
  const char* label;
  // Arranges the person's data and returns the cover expected afterwards (-1 for none).
  std::function<std::int64_t(std::int64_t person)> arrange;
  bool clearIfNeeded;  // clearRepresentativeFaceIfNeeded, else ensureRepresentativeFace
};

// The two methods split the work. The clearing one acts on a cover that no longer holds and looks
// for a replacement, but never starts from an empty cover; the ensuing one fills an empty cover
// and leaves an existing one alone, even a stale one.
TEST_F(ClusterRepositoryEdits, CoverRulesKeepAValidCoverAndReplaceOnlyWhatNoLongerShowsThePerson) {
  const std::vector<CoverCase> cases = {
      {"no photo left: the cover goes and none is chosen although faces remain",
       [this](std::int64_t person) {
         // Only the stored count changes; three faces on live photos remain. The expected -1
         // therefore shows that image_count decides here, not a search for faces.
         exec(QStringLiteral("UPDATE fc_clusters SET image_count = 0 WHERE id = %1").arg(person));
         return std::int64_t{-1};
       },
       true},
      {"the cover's photo was deleted: another face on a live photo",
       [this](std::int64_t person) {
         // With photos 0 and 1 deleted just one candidate is left, so the expected face does not
         // depend on the order in which candidates are tried.
         markDeleted(photosOf[person][0]);
         markDeleted(photosOf[person][1]);
         return facesOnPhotos[person][2];
       },
       true},
      {"the cover face went to someone else",
       [this](std::int64_t person) {
         // A person with no photos gets no cover, so it serves purely as the new owner of the
         // face.
         const std::int64_t other = addPerson(QStringLiteral("旁人"), 0);
         // Photo 0 stays live, so the cover fails only because its face belongs to another
         // cluster.
         exec(QStringLiteral("UPDATE fc_faces SET cluster_id = %1 WHERE id = %2").arg(other).arg(facesOnPhotos[person][0]));
         markDeleted(photosOf[person][1]);
         return facesOnPhotos[person][2];
       },
       true},
      {"the cover face lost its person and none is left",
       [this](std::int64_t person) {
         // The stored count is still 3 and the photos are live, so the cover goes because no face
         // of the person can replace it.
         exec(QStringLiteral("UPDATE fc_faces SET cluster_id = NULL WHERE cluster_id = %1").arg(person));
         return std::int64_t{-1};
       },
       true},
      {"a valid cover stays", [this](std::int64_t person) { return facesOnPhotos[person][0]; }, true},
      {"without a cover nothing is chosen",
       [this](std::int64_t person) {
         exec(QStringLiteral("UPDATE fc_clusters SET representative_face_id = NULL WHERE id = %1").arg(person));
         return std::int64_t{-1};
       },
       true},
      {"ensure keeps a stale cover",
       [this](std::int64_t person) {
         // The same stale cover would be replaced by the clearing method; here its mere presence
         // is enough to keep it.
         markDeleted(photosOf[person][0]);
         return facesOnPhotos[person][0];
       },
       false},
      {"ensure picks a face on a live photo",
       [this](std::int64_t person) {
         // Only the middle photo stays live, so taking simply the first or the last face would
         // fail.
         exec(QStringLiteral("UPDATE fc_clusters SET representative_face_id = NULL WHERE id = %1").arg(person));
         markDeleted(photosOf[person][0]);
         markDeleted(photosOf[person][2]);
         return facesOnPhotos[person][1];
       },
       false},
      {"ensure finds nothing when every photo is deleted",
       [this](std::int64_t person) {
         exec(QStringLiteral("UPDATE fc_clusters SET representative_face_id = NULL WHERE id = %1").arg(person));
         for (const std::int64_t imageId : photosOf[person]) markDeleted(imageId);
         return std::int64_t{-1};
       },
       false},
  };
  // The persons of earlier cases stay in the database, so a search not limited to the given person
  // could return one of their faces.
  for (const CoverCase& testCase : cases) {
    const std::int64_t person = addPerson(QStringLiteral("人"), 3);
    const std::int64_t expected = testCase.arrange(person);
    if (testCase.clearIfNeeded) {
      await(repository().clearRepresentativeFaceIfNeeded(person));
    } else {
      await(repository().ensureRepresentativeFace(person));
    }
    EXPECT_EQ(cover(person), expected) << testCase.label;
  }
}

// Each edit is read back from its column. No name must be stored as NULL, not as an empty string,
// for which "name IS NULL" would give 0.
TEST_F(ClusterRepositoryEdits, NamesFlagsAndCoversAreWrittenWithTheTime) {
  const std::int64_t isolated = addPerson(QStringLiteral("疑"), 2, true);
  clock()->advanceBy(1000);
  await(repository().setClusterName(isolated, std::nullopt));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT name IS NULL FROM fc_clusters WHERE id = %1").arg(isolated)), 1);
  await(repository().setClusterName(isolated, QStringLiteral("李四")));
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM fc_clusters WHERE id = %1").arg(isolated)), QStringLiteral("李四"));
  await(repository().updateClusterIsolated(isolated));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_isolated FROM fc_clusters WHERE id = %1").arg(isolated)), 0);
  // A second step of the clock separates the cover's write from the name and flag writes, so the
  // time checked at the end can only be the cover's.
  clock()->advanceBy(1000);
  await(repository().updateClusterRepresentativeFace(isolated, facesOnPhotos[isolated][1]));
  EXPECT_EQ(cover(isolated), facesOnPhotos[isolated][1]);
  EXPECT_EQ(updatedAt(isolated), nowMs());
}

// The lookup needs both the photo and the person to match, and the photo to be live. The first
// miss is a live photo without a face of the other person; the second is a face that still exists
// but whose photo is marked deleted.
TEST_F(ClusterRepositoryEdits, FaceOfAPersonOnAPhotoComesWithThePhotoOnlyWhileThePhotoIsLive) {
  const std::int64_t person = addPerson(QStringLiteral("甲"), 2);
  const std::int64_t other = addPerson(QStringLiteral("乙"), 1);
  const std::optional<FaceModel> face = await(repository().getFaceByImageAndCluster(photosOf[person][0], person));
  ASSERT_TRUE(face.has_value());
  EXPECT_EQ(face->id, facesOnPhotos[person][0]);
  ASSERT_TRUE(face->image.has_value());
  EXPECT_EQ(face->image->path, QStringLiteral("/p/甲-0.jpg"));
  EXPECT_EQ(face->image->projectId, projectId);
  EXPECT_FALSE(await(repository().getFaceByImageAndCluster(photosOf[person][0], other)).has_value());
  markDeleted(photosOf[person][1]);
  EXPECT_FALSE(await(repository().getFaceByImageAndCluster(photosOf[person][1], person)).has_value());
}

}  // namespace
}  // namespace fc_test
