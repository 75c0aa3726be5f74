// How much memory the in-flight decodes of one batch job may hold together, and how many decode workers
// such a job should use, from the machine's memory figures and the GPU switch.
#pragma once

#include <cstdint>

namespace engine {

// What the computation reads of the machine; 0 for a figure the system does not report.
struct MachineFigures {
  bool gpu = false;
  uint64_t available_bytes = 0;
  uint64_t total_bytes = 0;
  uint32_t logical_processors = 1;
  uint32_t physical_cores = 1;
};

struct PreprocessBudget {
  uint64_t budget = 0;
  uint64_t reserve = 0;
  uint32_t workers = 1;
  uint64_t available = 0;
  uint64_t total = 0;
};

// The figures now: the GPU switch, MemAvailable afresh, MemTotal (read once per process), the online
// logical processors and the physical cores.
MachineFigures current_machine_figures();

// The budget and reserve alone (no worker count, no log).
PreprocessBudget preprocess_memory_budget(const MachineFigures& figures);
// Decode workers (and the face job's pool size): all logical processors with the GPU on, else half the
// physical cores (at least one) left out; 1 to 16.
uint32_t preprocess_worker_count(const MachineFigures& figures);

// The whole computation for `figures`, with its info log line.
PreprocessBudget compute_preprocess_budget(const MachineFigures& figures);
PreprocessBudget compute_preprocess_budget();

}  // namespace engine
