// Eye-state records: closed-eye verdicts of a photo, of given face boxes, and of a batch of photos.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bridge/codec.h"
#include "bridge/records/face.h"

namespace bridge {

// One closed eye as a rectangle in photo pixels: top-left corner and size.
struct ClosedEyeRegion {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  static auto fields(auto& self) { return std::tie(self.x, self.y, self.width, self.height); }
  bool operator==(const ClosedEyeRegion&) const = default;
};

// The closed-eye verdict of one photo, with the regions of the closed eyes and the analysed photo's size.
struct EyeStateResult {
  bool has_closed_eyes = false;
  int32_t face_count = 0;
  std::vector<ClosedEyeRegion> closed_regions;
  uint32_t image_width = 0;
  uint32_t image_height = 0;

  static auto fields(auto& self) {
    return std::tie(self.has_closed_eyes, self.face_count, self.closed_regions, self.image_width, self.image_height);
  }
  bool operator==(const EyeStateResult&) const = default;
};

// The eye state over given face boxes, with per box (in the order sent) the lower eye-open probability and the
// closed verdict.
struct EyeStateWithFaceMinOpenResult {
  EyeStateResult eye_state;
  std::vector<std::optional<float>> min_open_per_face;  // absent where the face was not measured
  std::vector<bool> closed_per_face;

  static auto fields(auto& self) { return std::tie(self.eye_state, self.min_open_per_face, self.closed_per_face); }
  bool operator==(const EyeStateWithFaceMinOpenResult&) const = default;
};

// One photo of a closed-eye batch with the face boxes to check.
struct OgpEyeBatchInput {
  std::string image_path;
  std::vector<FaceBox> face_boxes;

  static auto fields(auto& self) { return std::tie(self.image_path, self.face_boxes); }
  bool operator==(const OgpEyeBatchInput&) const = default;
};

// The closed-eye result of one photo of a batch; the per-face lists follow the order of its face boxes.
struct OgpEyeBatchOutput {
  std::string image_path;
  EyeStateResult eye_state;
  std::vector<std::optional<float>> min_open_per_face;
  std::vector<bool> closed_per_face;
  std::optional<std::string> error;  // why the photo was not checked

  static auto fields(auto& self) {
    return std::tie(self.image_path, self.eye_state, self.min_open_per_face, self.closed_per_face, self.error);
  }
  bool operator==(const OgpEyeBatchOutput&) const = default;
};

}  // namespace bridge
