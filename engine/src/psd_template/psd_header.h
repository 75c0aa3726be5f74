// The 26-byte PSD file header and its checks.
#pragma once

#include <expected>
#include <string>

#include "psd_template/psd_cursor.h"
#include "psd_template/psd_document.h"

namespace engine::psd {

inline constexpr uint32_t kMaxCanvasSide = 30000;
inline constexpr uint16_t kMaxChannels = 56;

// Reads and checks signature, version (only 1), reserved bytes, channel count, canvas size, depth and
// colour mode; the cursor ends after the header.
std::expected<PsdHeader, std::string> read_psd_header(PsdCursor& cursor);

}  // namespace engine::psd
