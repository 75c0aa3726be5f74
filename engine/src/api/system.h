// Engine start-up: the engine log, the start banner and the GPU compute context.
#pragma once

#include <mutex>
#include <string>

namespace engine {

inline constexpr const char* kSystemInitialized = "System initialized";
inline constexpr const char* kSystemAlreadyInitialized = "System already initialized";

// The once-per-process start-up: installs the engine log, writes the start banner and builds the GPU
// compute context (or notes the CPU path). Later runs change nothing and answer that.
class SystemInitialisation {
 public:
  std::string run();

 private:
  bool initialised();
  void mark_initialised();

  // Held only to test and to set the flag: two early runs both initialise.
  std::mutex mutex_;
  bool initialised_ = false;
};

// Bridge function initSystem: the process's start-up.
std::string init_system();

}  // namespace engine
