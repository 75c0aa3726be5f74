// The log module of the retouch engine.
#pragma once

#include <string_view>

namespace engine {

inline constexpr std::string_view kRetouchLogModule = "vexilo_ai_native::portrait_retouching";
// The pipeline executor that runs the stages of a preview or an export.
inline constexpr std::string_view kRetouchExecutorLogModule =
    "vexilo_ai_native::portrait_retouching::orchestration::executor";

}  // namespace engine
