// Near-duplicate grouping of analysed photos by the Hamming distance of their perceptual hashes: connected
// groups, in each of which the photo of the highest measured quality (then the smallest id) is kept.
#pragma once

#include <cstdint>
#include <vector>

#include "app_export.h"
#include "smart_pick/data/sp_enums.h"

struct SpDupAnalyzed {
  std::int64_t imageId = 0;
  std::uint64_t perceptualHash = 0;  // 0: none, never grouped
  float quality = 0;                 // the engine's duplicate quality: sharpness, exposure, faces, verdicts
};

struct SpDuplicateFlag {
  std::int64_t imageId = 0;
  bool duplicate = false;

  bool operator==(const SpDuplicateFlag&) const = default;
};

// The greatest distance at which two hashes are duplicates: 6, 9 or 14.
APP_EXPORT int spDupMaxHamming(SpDuplicateSimilarity similarity);

// One flag per analysed photo, in write order: groups by their first member's place in `analyzed`, each
// group's members sorted by quality (highest first; a quality that is not a number counts lowest) and id,
// the first kept.
APP_EXPORT std::vector<SpDuplicateFlag> spDuplicateFlags(const std::vector<SpDupAnalyzed>& analyzed, int maxDistance);
