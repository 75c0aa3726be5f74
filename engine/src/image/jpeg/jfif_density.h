// The JFIF APP0 segment's density: found among the markers before the scan, read as a print resolution and
// written in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "image/print_resolution.h"
#include "runtime/engine_error.h"

namespace engine {

// The offset of the FF of the first JFIF APP0 segment before the scan; none without one.
std::optional<size_t> find_jfif_app0(std::span<const uint8_t> jpeg);

// The density of the first JFIF APP0 segment; none without one, for units 0 (an aspect ratio only) or an
// unknown unit, and for a density of 0.
std::optional<PrintResolution> read_jfif_resolution(std::span<const uint8_t> jpeg);

// Writes units and densities into the first JFIF APP0 segment.
// Errors: "无效的 JPEG 数据", "JPEG 中未找到 JFIF APP0 段".
std::expected<void, EngineError> write_jfif_density(std::vector<uint8_t>& jpeg, const JfifDensity& density);

}  // namespace engine
