/*
 * Answers which providers a model id may use, from three inputs: the GPU switch, the fixed list of
 * CPU ids and the set of pinned ids. ep_chain combines them afresh on each call, and the other
 * queries and the failure record build on it. A session build reports a failed provider through
 * record_ep_failure, which pins the id and so shortens its next chain. Pins last until
 * clear_ep_pins names the id; flipping the switch leaves them in place.
 */
#include "models/onnx_ep_policy.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <unordered_set>

#include "runtime/logging.h"
#include "runtime/no_destructor.h"
#include "runtime/string_hash.h"

namespace engine {
namespace {

constexpr std::string_view kEpPolicyLogModule = "vexilo_ai_native::common::onnx_ep_policy";

// Static storage matters here: ep_chain returns spans over these arrays, which callers may keep.
constexpr std::array<ExecutionProvider, 1> kCpuOnly{ExecutionProvider::cpu};
constexpr std::array<ExecutionProvider, 2> kCoreMlThenCpu{ExecutionProvider::core_ml, ExecutionProvider::cpu};

// GPU_ENABLED and gpu_session_active are single flags read on every inference: atomics serve as their locks.
std::atomic<bool>& gpu_enabled_flag() {
  static std::atomic<bool> enabled{false};
  return enabled;
}

std::atomic<bool>& gpu_session_active_flag() {
  static std::atomic<bool> active{false};
  return active;
}

// The transparent hash and equality let a string_view be looked up without building a string.
struct PinnedModels {
  std::mutex mutex;
  std::unordered_set<std::string, StringHash, std::equal_to<>> ids;
};

// CPU_PINNED_MODELS
PinnedModels& cpu_pinned_models() {
  static NoDestructor<PinnedModels> pinned;
  return pinned.get();
}

}  // namespace

std::string_view provider_name(ExecutionProvider provider) {
  switch (provider) {
    case ExecutionProvider::cpu: return "CPU";
    case ExecutionProvider::core_ml: return "CoreML";
  }
  return "CPU";
}

bool gpu_acceleration_enabled() { return gpu_enabled_flag().load(std::memory_order_acquire); }

bool is_cpu_pinned(std::string_view model_id) {
  auto& pinned = cpu_pinned_models();
  std::lock_guard lock(pinned.mutex);
  return pinned.ids.contains(model_id);
}

// The underscore is part of the prefix: "ocr_x" matches, "ocrx" does not.
bool is_always_cpu_model(std::string_view model_id) {
  return model_id == "skin_seg" || model_id == "lama_inpaint" || model_id == "ocr" || model_id.starts_with("ocr_");
}

ProviderChain ep_chain(std::string_view model_id) {
  if (!gpu_acceleration_enabled() || is_always_cpu_model(model_id) || is_cpu_pinned(model_id)) return kCpuOnly;
  return kCoreMlThenCpu;
}

ExecutionProvider gpu_ep_enabled_for(std::string_view model_id) {
  const ProviderChain chain = ep_chain(model_id);
  const auto gpu = std::ranges::find_if(chain, [](ExecutionProvider p) { return p != ExecutionProvider::cpu; });
  return gpu == chain.end() ? ExecutionProvider::cpu : *gpu;
}

// With the GPU on, a first CoreML failure answers the CPU and pins the id. A second call for the
// same id sees the chain {cpu}, does not find CoreML in it and answers nothing.
std::optional<ExecutionProvider> record_ep_failure(std::string_view model_id, ExecutionProvider failed) {
  const ProviderChain chain = ep_chain(model_id);
  const auto position = std::ranges::find(chain, failed);
  if (position == chain.end() || std::next(position) == chain.end()) return std::nullopt;
  const ExecutionProvider next = *std::next(position);
  if (next == ExecutionProvider::cpu) {
    {
      // ep_chain above takes this same non-recursive mutex through is_cpu_pinned, so the lock may
      // be taken only after it has returned. The block ends before the log call.
      auto& pinned = cpu_pinned_models();
      std::lock_guard lock(pinned.mutex);
      pinned.ids.emplace(model_id);
    }
    log_info(kEpPolicyLogModule, "[onnx] {} 已标记为粘性 CPU", model_id);
  }
  return next;
}

void clear_ep_pins(std::span<const std::string_view> model_ids) {
  auto& pinned = cpu_pinned_models();
  std::lock_guard lock(pinned.mutex);
  for (std::string_view id : model_ids) {
    // Ids that are not pinned are skipped.
    if (const auto found = pinned.ids.find(id); found != pinned.ids.end()) pinned.ids.erase(found);
  }
}

void note_gpu_session_built() { gpu_session_active_flag().store(true, std::memory_order_release); }

bool gpu_session_built_since_configure() { return gpu_session_active_flag().load(std::memory_order_acquire); }

void configure_onnx_acceleration(bool enabled) {
  // Reset before the switch is stored: a build that learns from the second store that the GPU is
  // on sets its mark after this reset, so the mark is not wiped.
  gpu_session_active_flag().store(false, std::memory_order_release);
  gpu_enabled_flag().store(enabled, std::memory_order_release);
  if (enabled) {
    log_info(kEpPolicyLogModule, "✓ ONNX GPU 加速已启用（CoreML → CPU）");
  } else {
    log_info(kEpPolicyLogModule, "ONNX 加速：用户关闭 GPU，使用 CPU");
  }
}

}  // namespace engine
