// The base photo of an export brought to the export's size before the replace ops are applied to it.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "image/rgb8_image.h"

namespace engine {

struct ExportBase {
  Rgb8Image image;
  float scale_x = 1.0f;  // export size over input size per axis, or the TurboJPEG slot's pair
  float scale_y = 1.0f;
  uint64_t cost_ms = 0;
};

struct ExportTarget {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const ExportTarget&) const = default;
};

// The size a long side of more than `limit` shrinks to (sides rounded, at least 1); unchanged otherwise.
ExportTarget export_target_size(uint32_t width, uint32_t height, uint32_t limit);

// A base decoded at reduced size through a TurboJPEG slot keeps that size and its pair of scales; else a
// long side above `max_long_edge` is shrunk to it with Lanczos-3. Logs one "[ogp] scale_stage" info line.
ExportBase prepare_export_base(const Rgb8Image& base, std::optional<uint32_t> max_long_edge,
                               std::optional<std::pair<float, float>> turbo_slot_scale);

}  // namespace engine
