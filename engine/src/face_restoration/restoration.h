// The face restoration jobs: a restored photo written to a file, a restored preview as a Preview buffer, and
// the release of the restoration model.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "runtime/engine_error.h"

namespace engine {

// Writes the restored photo (working size; PNG or JPEG by the name, JPEG with the input's EXIF) and answers
// "Face restoration completed". An unsupported output extension fails before the photo is decoded.
std::expected<std::string, EngineError> restore_face_image(const std::string& input_path,
                                                           const std::string& output_path, bool centre_face_only,
                                                           bool use_parse, uint32_t jpeg_quality, float fidelity);

// The restored photo, first reduced to max_side (absent or 0: full size), as width, height (u32 LE) and
// RGBA bytes with alpha 255.
std::expected<std::vector<uint8_t>, EngineError> restore_face_preview(const std::string& input_path,
                                                                      bool centre_face_only, bool use_parse,
                                                                      float fidelity, std::optional<uint32_t> max_side);

// Drops face_restoration from the registry (a running job keeps its handle); answers "已释放人脸修复模型".
std::string release_face_restoration();

}  // namespace engine
