/*
 * Formats the timing summary of a finished job and reports which execution provider each of its
 * models is set to use.
 */
#include "face_restoration/perf.h"

#include <array>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "models/onnx_ep_policy.h"
#include "runtime/logging.h"

namespace engine {

void log_perf_summary(std::string_view label, std::span<const PerfStage> stages, uint64_t total_ms) {
  std::vector<std::string> parts;
  parts.reserve(stages.size());
  // Every value gets the "ms" suffix, so a count of 3 faces prints as faces=3ms.
  for (const PerfStage& stage : stages) parts.push_back(fmt::format("{}={}ms", stage.name, stage.value));
  log_info(kFaceRestorationPerfLogModule, "[fr_perf] ===== 汇总 {} total={}ms | {} =====", label, total_ms,
           fmt::join(parts, " "));
}

void log_onnx_eps(bool use_parse) {
  constexpr std::array<std::string_view, 3> kModels{"face_restoration", "face_detection", "face_parsing"};
  // face_parsing must stay last in the array, because the bound of 2 is what leaves it out when
  // parsing is off.
  for (size_t i = 0; i < (use_parse ? kModels.size() : 2); ++i) {
    log_info(kFaceRestorationPerfLogModule, "[fr_perf] onnx_ep model={} ep={}{}", kModels[i],
             provider_name(gpu_ep_enabled_for(kModels[i])), is_cpu_pinned(kModels[i]) ? " sticky_cpu" : "");
  }
}

}  // namespace engine
