/*
 * Starts the engine log, then tries the GPU context, and records that this was done so that later
 * calls return early.
 */
#include "api/system.h"

#include <string_view>

#include "gpu/gpu_context.h"
#include "runtime/engine_log.h"
#include "runtime/logging.h"
#include "runtime/no_destructor.h"

namespace engine {
namespace {

constexpr std::string_view kSystemLogModule = "vexilo_ai_native::common::system";
constexpr std::string_view kRule = "========================================";

}  // namespace

bool SystemInitialisation::initialised() {
  const std::lock_guard lock(mutex_);
  return initialised_;
}

void SystemInitialisation::mark_initialised() {
  const std::lock_guard lock(mutex_);
  initialised_ = true;
}

std::string SystemInitialisation::run() {
  if (initialised()) {
    log_info(kSystemLogModule, "系统已初始化，跳过重复初始化");
    return kSystemAlreadyInitialized;
  }
  // Comes before the banner so that those lines reach the engine log. The early return above can
  // log too, since the flag is set only after this call.
  install_engine_log();
  log_info(kSystemLogModule, "{}", kRule);
  log_info(kSystemLogModule, "系统初始化");
  log_info(kSystemLogModule, "{}", kRule);
  // The platform line names the backend the context was built on, so it follows the attempt.
  const bool gpu = init_gpu_context();
  log_info(kSystemLogModule, "平台: Linux | GPU 后端: {}", gpu ? kGpuBackendName : std::string_view("CPU"));
  if (gpu) {
    log_info(kSystemLogModule, "✓ {} compute 已初始化", kGpuBackendName);
  } else {
    log_info(kSystemLogModule, "✗ {} compute 不可用，使用 CPU 回退", kGpuBackendName);
  }
  // Set on the CPU path as well, so a failed GPU attempt is not repeated by later runs.
  mark_initialised();
  log_info(kSystemLogModule, "{}", kRule);
  log_info(kSystemLogModule, "系统初始化完成");
  log_info(kSystemLogModule, "{}", kRule);
  return kSystemInitialized;
}

std::string init_system() {
  // One instance serves the whole process, and the language makes its first construction
  // thread-safe.
  static NoDestructor<SystemInitialisation> initialisation;
  return initialisation.get().run();
}

}  // namespace engine
