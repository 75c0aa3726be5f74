/*
 * Holds one onnxruntime environment for the process, which logs warnings and worse.
 */
#include "models/onnx_runtime/ort_env.h"

#include <onnxruntime_cxx_api.h>

#include "runtime/no_destructor.h"

namespace engine {

Ort::Env& ort_env() {
  static NoDestructor<Ort::Env> env(ORT_LOGGING_LEVEL_WARNING, "vexilo_ai_native");
  return env.get();
}

}  // namespace engine
