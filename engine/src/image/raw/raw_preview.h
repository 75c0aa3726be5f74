// JPEG previews of camera RAW files: the one the camera embedded, else a small developed one.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "runtime/engine_error.h"

class LibRaw;

namespace engine {

// The handle's unpacked thumbnail as JPEG bytes: a JPEG thumbnail as LibRaw makes it in memory, an 8-bit
// RGB bitmap encoded at quality 80 (4:2:0). None for any other thumbnail or when making it fails.
std::optional<std::vector<uint8_t>> extract_raw_embedded_jpeg(LibRaw& raw);

// The preview JPEG of a file with a camera RAW extension ("非相机 RAW 路径: {path}" otherwise): the
// embedded thumbnail when LibRaw has a usable one, else a preview developed to fit 512 × 512.
std::expected<std::vector<uint8_t>, EngineError> extract_camera_raw_embedded_jpeg(const std::string& path);

}  // namespace engine
