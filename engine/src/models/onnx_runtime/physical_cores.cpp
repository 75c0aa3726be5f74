/*
 * Counts physical cores from the sysfs topology and derives thread counts from them.
 * physical_core_count restricts the count to the process's affinity and falls back to the usable
 * processor count when no topology can be read. Its result is cached, so later affinity changes
 * have no effect.
 */
#include "models/onnx_runtime/physical_cores.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace engine {
namespace {

constexpr uint32_t kMaxIntraOpThreads = 16;
constexpr uint32_t kMaxGpuIntraOpThreads = 2;

// Takes the first whitespace-separated word and demands that all of it is a number: "3" and a
// newline give 3, "0-3" gives nothing.
std::optional<long> read_number_file(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string text;
  if (!(in >> text)) return std::nullopt;
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "cpu0", "cpu17", ...; not "cpufreq" or "cpuidle".
bool is_processor_folder(const std::string& name) {
  // The size test is needed because all_of is true for an empty range, which would let plain "cpu"
  // pass.
  if (!name.starts_with("cpu") || name.size() == 3) return false;
  return std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The range check comes first because CPU_ISSET is meant for indices below CPU_SETSIZE.
bool allows(const cpu_set_t& set, long processor) {
  return processor >= 0 && processor < CPU_SETSIZE && CPU_ISSET(static_cast<int>(processor), &set);
}

}  // namespace

std::optional<uint32_t> count_physical_cores(const std::filesystem::path& cpu_root, const ProcessorFilter& usable) {
  std::error_code error;
  std::filesystem::directory_iterator entries(cpu_root, error);
  if (error) return std::nullopt;
  // The set folds hardware threads together: two processors that both read package 0, core 0 count
  // once. The package belongs to the key because core ids can repeat across packages.
  std::set<std::pair<long, long>> cores;
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!is_processor_folder(name)) continue;
    long processor = 0;
    std::from_chars(name.data() + 3, name.data() + name.size(), processor);
    if (usable && !usable(processor)) continue;
    const auto topology = entry.path() / "topology";
    const auto package = read_number_file(topology / "physical_package_id");
    const auto core = read_number_file(topology / "core_id");
    // An offline processor has no topology; it is not counted.
    if (package && core) cores.emplace(*package, *core);
  }
  if (cores.empty()) return std::nullopt;
  return static_cast<uint32_t>(cores.size());
}

uint32_t physical_core_count() {
  static const uint32_t count = [] {
    const std::optional<cpu_set_t> affinity = processor_affinity();
    ProcessorFilter usable;
    // Holds a reference into `affinity`, which outlives the filter's use within this lambda.
    if (affinity) usable = [&set = *affinity](long processor) { return allows(set, processor); };
    if (const auto physical = count_physical_cores("/sys/devices/system/cpu", usable)) return *physical;
    return usable_processor_count();
  }();
  return count;
}

// On the CPU, 8 cores give 4 threads, 1 core gives 0 raised to 1, and 64 give 32 cut to 16. On
// CoreML, 8 cores give 2.
uint32_t intra_op_thread_count(ExecutionProvider provider, uint32_t physical_cores) {
  const uint32_t wanted =
      provider == ExecutionProvider::cpu ? physical_cores / 2 : std::min(physical_cores, kMaxGpuIntraOpThreads);
  return std::min(std::max(wanted, uint32_t{1}), kMaxIntraOpThreads);
}

}  // namespace engine
