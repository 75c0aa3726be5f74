// The log module the ONNX Runtime session plumbing writes under.
#pragma once

#include <string_view>

namespace engine {

inline constexpr std::string_view kOnnxRuntimeLogModule = "vexilo_ai_native::common::onnx_runtime";

}  // namespace engine
