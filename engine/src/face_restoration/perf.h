// The timing lines of face restoration: whole milliseconds on the monotonic clock, tagged "[fr_perf]".
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::string_view kFaceRestorationLogModule = "vexilo_ai_native::face_restoration::restoration";
inline constexpr std::string_view kFaceRestorationPerfLogModule = "vexilo_ai_native::face_restoration::perf";

// Whole milliseconds since construction.
class WholeMs {
 public:
  uint64_t count() const {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// One entry of a timing summary: milliseconds, or a count for the faces entry (printed the same way).
struct PerfStage {
  std::string name;
  uint64_t value = 0;
};

// "[fr_perf] ===== 汇总 {label} total={total}ms | name=valuems ... =====".
void log_perf_summary(std::string_view label, std::span<const PerfStage> stages, uint64_t total_ms);

// One line per model the job uses (face_parsing only with use_parse): its provider, " sticky_cpu" when pinned.
void log_onnx_eps(bool use_parse);

}  // namespace engine
