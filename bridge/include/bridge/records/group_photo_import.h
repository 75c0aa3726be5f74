// Group-photo import records: the photos of an import batch, its progress items and its result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bridge/codec.h"
#include "bridge/records/eye.h"
#include "bridge/records/face.h"

namespace bridge {

// One photo of an import batch.
struct OgpImportPipelineImageInput {
  std::string path;                    // the photo as the project knows it (for a RAW photo, the RAW file)
  std::optional<uint32_t> width_hint;  // the photo's size when the caller knows it
  std::optional<uint32_t> height_hint;
  // The file that is opened, analysed and reported for the photo: a RAW photo's working JPEG, developed from
  // `path` when it does not exist yet. Absent: `path` itself.
  std::optional<std::string> working_path;

  static auto fields(auto& self) { return std::tie(self.path, self.width_hint, self.height_hint, self.working_path); }
  bool operator==(const OgpImportPipelineImageInput&) const = default;
};

// A progress item of one photo of an import batch; "completed" and "failed" are final states.
struct OgpImportImageProgress {
  std::string image_path;
  std::string state;
  std::string label;  // text for the user; may be empty
  double progress = 0;
  uint32_t total = 0;     // photos in the batch
  uint32_t finished = 0;  // photos of the batch that reached a final state so far

  static auto fields(auto& self) {
    return std::tie(self.image_path, self.state, self.label, self.progress, self.total, self.finished);
  }
  bool operator==(const OgpImportImageProgress&) const = default;
};

// The result of an import batch: the faces of each analysed photo and, when requested, their closed-eye results.
struct OgpImportPipelineBatchOutput {
  std::vector<ImageFaceResult> image_results;
  std::vector<OgpEyeBatchOutput> eye_results;

  static auto fields(auto& self) { return std::tie(self.image_results, self.eye_results); }
  bool operator==(const OgpImportPipelineBatchOutput&) const = default;
};

}  // namespace bridge
