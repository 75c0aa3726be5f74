// The bridge functions that apply retouch strokes to a photo file: into a JPEG file, or into a preview buffer.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "bridge/records/group_photo_edit.h"
#include "runtime/engine_error.h"

namespace engine {

// Strokes in a preview's space (reference width × height) applied to the photo, written as a 4:2:0 JPEG
// beside `output_path` and renamed over it (so a failure leaves the file there whole), then the EXIF of
// `original_path` copied in (a failure only logged). Errors: "未提供修图笔触" before any file is opened, the
// reader's, "open original for restore: …", the encoder's, the file system's.
std::expected<std::string, EngineError> clone_stamp_apply_to_file(const std::string& photo_path,
                                                                   const std::string& original_path,
                                                                   const std::vector<bridge::OgpCloneStampStroke>& strokes,
                                                                   const std::string& output_path, uint32_t quality,
                                                                   float reference_width, float reference_height);

// Strokes in the photo's pixels, the result as a packed RGBA preview buffer. Errors as above, without
// the encoding and writing ones.
std::expected<std::vector<uint8_t>, EngineError> clone_stamp_apply_to_packed(
    const std::string& photo_path, const std::string& original_path,
    const std::vector<bridge::OgpCloneStampStroke>& strokes);

}  // namespace engine
