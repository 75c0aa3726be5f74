// Log targets and the timing tag of portrait matting.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

namespace engine {

inline constexpr std::string_view kMattingTag = "[PortraitMatting]";
inline constexpr std::string_view kMattingServiceLog = "vexilo_ai_native::portrait_matting::service";
inline constexpr std::string_view kMattingMemoryLog = "vexilo_ai_native::portrait_matting::memory";
inline constexpr std::string_view kMattingModelLog = "vexilo_ai_native::portrait_matting::matting";
inline constexpr std::string_view kMattingLayoutLog = "vexilo_ai_native::portrait_matting::layout_export";
inline constexpr std::string_view kPortraitMattingModelId = "portrait_matting";

// Whole milliseconds of the monotonic clock since construction, as the stage logs print them.
class StageMs {
 public:
  int64_t count() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace engine
