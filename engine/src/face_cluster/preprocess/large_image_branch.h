// Faces of photos searched in windows (very large elongated ones, and those whose smallest faces the detector
// would miss whole): detection in overlapping windows, merge, filters,
// refinement of each face inside its context square, the quality gate and de-duplication against the
// faces already kept, with the photo's face diagnostics logged at the end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "face/detection/face_box_filters.h"
#include "face/saliency/saliency_map.h"
#include "face_cluster/preprocess/face_preprocess.h"
#include "face_cluster/preprocess/photo_units.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// Where a kept face goes when it matches a face kept before (same person found twice).
enum class KeptDuplicateDecision : uint8_t { replace, skip };
// A clearly larger box (area ratio ≥ 1.35, the smaller taken as at least 1) wins, else the higher score;
// the new face on equal areas or equal scores.
KeptDuplicateDecision decide_kept_duplicate(const FaceBox& new_box, float new_score, const FaceBox& kept_box,
                                            float kept_score);

struct LargeImageContext {
  const FacePreprocessSettings& settings;
  const std::string& path;
  const SaliencyMap* saliency = nullptr;
  std::string_view stage_text;
  PhotoUnits& units;
  PipelineTiming* timing = nullptr;  // the clustering form only
  WindowGrid grid;
};

// Appends the kept faces to `faces` (which a caller keeps even when this throws). Returns the detector's
// error when a window failed; the faces are then empty.
std::optional<EngineError> prepare_large_image_faces(const Rgb8Image& image, const LargeImageContext& context,
                                                     std::vector<PreparedFace>& faces);

}  // namespace engine
