// The log target of the GPU context and its operations.
#pragma once

#include <string_view>

namespace engine {

inline constexpr std::string_view kGpuContextLogModule = "vexilo_ai_native::portrait_retouching::gpu::context";

// The compute backend the context is built on, as start-up names it.
inline constexpr std::string_view kGpuBackendName = "Vulkan";

}  // namespace engine
