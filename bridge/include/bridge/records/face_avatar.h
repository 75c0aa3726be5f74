// Face avatar records: one square face crop requested in a batch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "bridge/codec.h"

namespace bridge {

// One face to crop as a square avatar: the face box and, when the face has them, its five landmark points.
struct FaceAvatarBatchItem {
  std::string image_path;
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  std::optional<float> left_eye_x;
  std::optional<float> left_eye_y;
  std::optional<float> right_eye_x;
  std::optional<float> right_eye_y;
  std::optional<float> nose_x;
  std::optional<float> nose_y;
  std::optional<float> left_mouth_x;
  std::optional<float> left_mouth_y;
  std::optional<float> right_mouth_x;
  std::optional<float> right_mouth_y;
  std::optional<uint32_t> output_size;  // side in pixels

  static auto fields(auto& self) {
    return std::tie(self.image_path, self.x, self.y, self.width, self.height, self.left_eye_x, self.left_eye_y,
                    self.right_eye_x, self.right_eye_y, self.nose_x, self.nose_y, self.left_mouth_x, self.left_mouth_y,
                    self.right_mouth_x, self.right_mouth_y, self.output_size);
  }
  bool operator==(const FaceAvatarBatchItem&) const = default;
};

}  // namespace bridge
