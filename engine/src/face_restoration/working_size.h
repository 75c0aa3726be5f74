// The sizes a photo is restored at: enlarged to a shorter side of 512 when smaller, and the preview's
// reduction to a longest side.
#pragma once

#include <cstdint>
#include <optional>

namespace engine {

inline constexpr uint32_t kMinWorkingShortSide = 512;

struct WorkingSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const WorkingSize&) const = default;
};

// Shorter side under 512: both sides × 512 / shorter side, rounded half away from zero, at least 1.
WorkingSize restoration_working_size(uint32_t width, uint32_t height);

// The preview's size for max_side (absent or 0: unchanged; also when neither side exceeds it).
WorkingSize preview_size(uint32_t width, uint32_t height, std::optional<uint32_t> max_side);

}  // namespace engine
