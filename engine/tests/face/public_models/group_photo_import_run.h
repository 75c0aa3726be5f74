// The group-photo import run through the bridge as the app runs it, for the tests on the public models.
#pragma once

#include <string>
#include <vector>

#include "bridge/records/group_photo_import.h"

namespace engine::testing {

// The import of the photos at `paths` with the app's eye and quality thresholds (0.9, 0.4) and the closed-eye
// check on or off; a refused run fails the test and answers an empty output.
bridge::OgpImportPipelineBatchOutput run_group_photo_import(const std::vector<std::string>& paths, bool check_eyes);

}  // namespace engine::testing
