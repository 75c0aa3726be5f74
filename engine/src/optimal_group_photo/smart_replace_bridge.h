// The bridge functions of smart replace: one face pair fused and written to a file, fused on the base's
// preview, and fused on a base given as raw RGBA pixels.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "face/detection/detected_face.h"
#include "runtime/engine_error.h"

namespace engine {

// PNG when the output name's extension is "png" in any case, else a JPEG at quality 98 with the base's EXIF;
// written beside the output and renamed over it. "ok".
std::expected<std::string, EngineError> fuse_single_face_to_file(const std::string& base_path,
                                                                 const std::string& donor_path,
                                                                 const DetectedFace& base_face,
                                                                 const DetectedFace& donor_face, uint32_t unused,
                                                                 const std::string& output_path);

// Fused on the base brought to its preview size (the base face moved alike); packed RGBA.
std::expected<std::vector<uint8_t>, EngineError> prepare_smart_replace_preview(const std::string& base_path,
                                                                              const std::string& donor_path,
                                                                              const DetectedFace& base_face,
                                                                              const DetectedFace& donor_face);

// "invalid base_rgba length" for fewer than width × height × 4 bytes; bytes beyond them are ignored.
std::expected<std::vector<uint8_t>, EngineError> smart_replace_on_base_rgba(const std::vector<uint8_t>& base_rgba,
                                                                           uint32_t width, uint32_t height,
                                                                           const std::string& donor_path,
                                                                           const DetectedFace& base_face,
                                                                           const DetectedFace& donor_face);

// Whether the output is written as PNG: the extension of the path's file name is "png", ignoring case.
bool fused_output_is_png(const std::string& output_path);

}  // namespace engine
