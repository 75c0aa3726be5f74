// The image sizes an outside image service accepts: sides that are multiples of 16 within 16..3840, an
// aspect of at most 3:1 and an area within 655,360..8,294,400 pixels.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

enum class UploadSizeKind : uint8_t { same = 0, enlarge = 1, shrink = 2, none = 3 };

struct UploadSizePick {
  uint32_t width = 0;
  uint32_t height = 0;
  UploadSizeKind kind = UploadSizeKind::none;
  bool operator==(const UploadSizePick&) const = default;
};

inline constexpr uint32_t kAiSizeStep = 16;
inline constexpr uint32_t kAiMaxSide = 3840;
inline constexpr uint64_t kAiMinArea = 655360;
inline constexpr uint64_t kAiMaxArea = 8294400;
inline constexpr double kAiMaxAspect = 3.000000001;

// Sides multiples of 16 within 16..3840, aspect at most 3:1, area within the limits.
bool is_strict_ai_size(uint32_t width, uint32_t height);

// A valid size for width × height: an exact scale E / v (both up to 64) that keeps the aspect, preferring
// the same size, then enlargements, then the factor nearest 1; else the searched size of least aspect error;
// else kind none.
UploadSizePick pick_upload_size(uint32_t width, uint32_t height);

// "OGP_AI_SIZE:selection_too_small", or "OGP_AI_SIZE:selection_aspect:{ratio:.1f}" when the selection, with
// its sides rounded up to multiples of 16, is wider than 3:1.
std::string selection_size_error(uint32_t width, uint32_t height);

}  // namespace engine
