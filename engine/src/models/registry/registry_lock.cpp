#include "models/registry/registry_lock.h"

#include "runtime/logging.h"

namespace engine {

void warn_poisoned_registry(std::string_view registry_name) {
  log_warn("vexilo_ai_native::common::model_registry", "[onnx] {} 锁已中毒，恢复后继续", registry_name);
}

}  // namespace engine
