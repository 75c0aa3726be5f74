// Storing a project's faces again gives them new ids. Replacements and the links of baked faces are read
// before and put back after, each face found again by its position among its photo's faces (the faces are
// stored again in the order they had).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_replacement_pair.h"

class SqliteConnection;

using OgpFaceIdsByImage = std::map<std::int64_t, std::vector<std::int64_t>>;

// A baked face and the original face it stands for, before the re-save.
struct APP_EXPORT OgpBakedFaceLink {
  std::int64_t bakedFaceId = 0;
  std::int64_t imageId = 0;
  std::optional<std::int64_t> originalFaceId;
};

// What a re-save carries over, read inside its transaction before the faces go.
struct APP_EXPORT OgpRemapState {
  std::vector<OgpReplacementRemapSnapshot> snapshots;
  OgpFaceIdsByImage oldFaceIds;
  std::vector<OgpBakedFaceLink> bakedLinks;

  static OgpRemapState read(SqliteConnection& db, std::int64_t projectId);
  bool hasWork() const { return !snapshots.empty() || !bakedLinks.empty(); }
};

// The face at the old face's position on the same photo after the re-save; none when the photo or the
// position is gone.
APP_EXPORT std::optional<std::int64_t> ogpRemapFaceId(std::int64_t oldFaceId, std::int64_t imageId,
                                                      const OgpFaceIdsByImage& oldIds, const OgpFaceIdsByImage& newIds);

// Puts each replacement back on its remapped faces with its settings, expression controls, timeline position
// and baked target; a replacement whose face cannot be found again is dropped.
APP_EXPORT void ogpReinsertRemappedReplacements(SqliteConnection& db, const OgpFaceIdsByImage& newIds,
                                                const OgpFaceIdsByImage& oldIds, std::int64_t projectId,
                                                const std::vector<OgpReplacementRemapSnapshot>& snapshots,
                                                std::int64_t nowMs);
// Points each baked face at its remapped original face and that face's cluster (neither when it is gone).
APP_EXPORT void ogpRelinkBakedFaces(SqliteConnection& db, const OgpFaceIdsByImage& newIds,
                                    const OgpFaceIdsByImage& oldIds, const std::vector<OgpBakedFaceLink>& links);
// Both of the above after the faces were stored again.
APP_EXPORT void ogpApplyRemap(SqliteConnection& db, const OgpRemapState& state, std::int64_t projectId, std::int64_t nowMs);
