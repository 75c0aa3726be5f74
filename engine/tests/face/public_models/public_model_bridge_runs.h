// The group-photo import and face clustering run through the bridge as the app starts them, for the tests on
// the public models.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "bridge/records/cluster.h"
#include "bridge/records/group_photo_import.h"

namespace engine::testing {

// The import's open-eye and face quality thresholds as the app sends them.
inline constexpr float kImportOpenThreshold = 0.9f;
inline constexpr float kImportQualityThreshold = 0.4f;
// The face clustering screen's similarity and face quality thresholds.
inline constexpr double kClusteringSimilarity = 0.55;
inline constexpr float kClusteringQualityThreshold = 0.3f;

// The import of the photos at `paths` with the app's thresholds and the closed-eye check on or off, its progress
// posted to a fresh recording port; the batch output, or the text of the failed call.
std::expected<bridge::OgpImportPipelineBatchOutput, std::string> run_group_photo_import(
    const std::vector<std::string>& paths, bool check_eyes = true);

// Face clustering of `paths` with the screen's thresholds, no saliency, no whole-photo fallback and the
// detection score 0.5, its progress posted to a fresh recording port; the stored result, or the text of the failed call or of the failed run.
std::expected<bridge::ClusterResult, std::string> run_face_clustering(const std::vector<std::string>& paths);

}  // namespace engine::testing
