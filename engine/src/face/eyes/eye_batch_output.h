// The closed-eye record of one photo of a group photo, built from the eye results of its faces; shared by
// the eye check over the shots and the face pipeline of the import.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "bridge/records/eye.h"
#include "face/eyes/face_eye_classification.h"

namespace engine {

// A shot's record from face results judged elsewhere: closed when any face is closed, whether or not it
// is on the subject.
bridge::OgpEyeBatchOutput build_ogp_eye_batch_output(std::string path, uint32_t width, uint32_t height,
                                                     std::span<const FaceEyeResult> faces,
                                                     std::optional<std::string> error);

}  // namespace engine
