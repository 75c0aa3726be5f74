// The group-photo import run through the bridge as the app starts it, for the tests on the public models.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "bridge/records/group_photo_import.h"

namespace engine::testing {

// The import's open-eye and face quality thresholds as the app sends them.
inline constexpr float kImportOpenThreshold = 0.9f;
inline constexpr float kImportQualityThreshold = 0.4f;

// The import of `inputs` with the closed-eye check on and the app's thresholds, its progress posted to a fresh
// port; the batch output, or the text of the failed call. RecordingPort must be installed.
std::expected<bridge::OgpImportPipelineBatchOutput, std::string> run_group_photo_import(
    const std::vector<bridge::OgpImportPipelineImageInput>& inputs);

}  // namespace engine::testing
