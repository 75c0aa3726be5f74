/*
 * Carries replacements and baked-face links across a re-save that gives a project's faces new ids.
 * OgpRemapState::read takes the old ids, links and replacement snapshots while the old rows still
 * exist; once the faces are stored again, ogpApplyRemap reads the new ids and writes links and
 * replacements back. Both writers translate ids through ogpRemapFaceId, which matches by list
 * position, so the re-save must keep the order of faces within a photo.
 */
#include "optimal_group_photo/service/import/ogp_replacement_remap.h"

#include <algorithm>

#include "data/sqlite_database.h"
#include "optimal_group_photo/data/ogp_cluster_repository.h"
#include "optimal_group_photo/data/ogp_replacement_repository.h"
#include "optimal_group_photo/data/ogp_sql.h"

namespace {

// Leaves out photos marked deleted, so the links of their baked faces are not rewritten later.
std::vector<OgpBakedFaceLink> ogpReadBakedLinks(SqliteConnection& db, std::int64_t projectId) {
  SqliteStatement statement = db.prepare(
      "SELECT b.id, b.image_id, b.original_face_id FROM ogp_baked_faces b JOIN ogp_images i ON b.image_id = i.id "
      "WHERE i.project_id = ? AND i.is_deleted = 0 ORDER BY b.id");
  statement.bind(1, projectId);
  std::vector<OgpBakedFaceLink> links;
  while (statement.step()) {
    OgpBakedFaceLink link{statement.int64(0), statement.int64(1), std::nullopt};
    // SQLite reads a NULL integer as 0, which would pass for a face id, so NULL is kept apart as
    // no original.
    if (!statement.isNull(2)) link.originalFaceId = statement.int64(2);
    links.push_back(link);
  }
  return links;
}

// None both for a face that has no row and for a face stored without a cluster.
std::optional<std::int64_t> ogpClusterOfFace(SqliteConnection& db, std::int64_t faceId) {
  SqliteStatement statement = db.prepare("SELECT cluster_id FROM ogp_faces WHERE id = ?");
  statement.bind(1, faceId);
  if (!statement.step() || statement.isNull(0)) return std::nullopt;
  return statement.int64(0);
}

}  // namespace

OgpRemapState OgpRemapState::read(SqliteConnection& db, std::int64_t projectId) {
  OgpRemapState state;
  state.snapshots = OgpReplacementRepository::snapshotsForRemap(db, projectId);
  state.oldFaceIds = OgpClusterRepository::userPhotoFaceIdsSortedByImageId(db, projectId);
  state.bakedLinks = ogpReadBakedLinks(db, projectId);
  return state;
}

// With old ids {11, 12, 15} and new ids {40, 41, 42} on a photo, face 12 sits at index 1 and
// becomes 41. Had the new list held one id, index 1 would be out of range and the result none. Old
// ids come before new here, the reverse of the two writers below; both maps have one type, so a
// swap still compiles.
std::optional<std::int64_t> ogpRemapFaceId(std::int64_t oldFaceId, std::int64_t imageId, const OgpFaceIdsByImage& oldIds,
                                           const OgpFaceIdsByImage& newIds) {
  const auto oldList = oldIds.find(imageId);
  const auto newList = newIds.find(imageId);
  if (oldList == oldIds.end() || newList == newIds.end()) return std::nullopt;
  const auto position = std::ranges::find(oldList->second, oldFaceId);
  if (position == oldList->second.end()) return std::nullopt;
  const auto index = static_cast<std::size_t>(position - oldList->second.begin());
  if (index >= newList->second.size()) return std::nullopt;
  return newList->second[index];
}

void ogpReinsertRemappedReplacements(SqliteConnection& db, const OgpFaceIdsByImage& newIds,
                                     const OgpFaceIdsByImage& oldIds, std::int64_t projectId,
                                     const std::vector<OgpReplacementRemapSnapshot>& snapshots, std::int64_t nowMs) {
  for (const OgpReplacementRemapSnapshot& snapshot : snapshots) {
    const auto target = ogpRemapFaceId(snapshot.targetFaceId, snapshot.targetImageId, oldIds, newIds);
    const auto source = ogpRemapFaceId(snapshot.sourceFaceId, snapshot.sourceImageId, oldIds, newIds);
    // A replacement needs both ends; with one of them lost there is nothing to attach it to.
    if (!target || !source) continue;
    OgpReplacementRepository::upsert(db, projectId, *target, snapshot.targetBakedFaceId, *source, snapshot.weights,
                                     snapshot.blendSeq, nowMs);
  }
}

// Finds the baked rows by their own ids, which must therefore survive the re-save. The cluster is
// read from the new face's row, so faces need their cluster ids stored before this runs.
void ogpRelinkBakedFaces(SqliteConnection& db, const OgpFaceIdsByImage& newIds, const OgpFaceIdsByImage& oldIds,
                         const std::vector<OgpBakedFaceLink>& links) {
  SqliteStatement update = db.prepare("UPDATE ogp_baked_faces SET original_face_id = ?, cluster_id = ? WHERE id = ?");
  for (const OgpBakedFaceLink& link : links) {
    // Stays empty when the link had no original or its face is gone; both columns are then written
    // as NULL, clearing ids from before the re-save.
    std::optional<std::int64_t> original;
    if (link.originalFaceId) original = ogpRemapFaceId(*link.originalFaceId, link.imageId, oldIds, newIds);
    const std::optional<std::int64_t> cluster = original ? ogpClusterOfFace(db, *original) : std::nullopt;
    // One prepared statement serves the whole loop, and SQLite refuses new bindings on a statement
    // that has run until it is reset.
    update.reset();
    ogp_sql::bindOrNull(update, 1, original);
    ogp_sql::bindOrNull(update, 2, cluster);
    update.bind(3, link.bakedFaceId).run();
  }
}

void ogpApplyRemap(SqliteConnection& db, const OgpRemapState& state, std::int64_t projectId, std::int64_t nowMs) {
  if (!state.hasWork()) return;
  const OgpFaceIdsByImage newIds = OgpClusterRepository::userPhotoFaceIdsSortedByImageId(db, projectId);
  // Baked targets must point at their new anchors before the replacements naming them come back.
  ogpRelinkBakedFaces(db, newIds, state.oldFaceIds, state.bakedLinks);
  ogpReinsertRemappedReplacements(db, newIds, state.oldFaceIds, projectId, state.snapshots, nowMs);
}
