// The log module of the retouch engine.
#pragma once

#include <string_view>

namespace engine {

inline constexpr std::string_view kRetouchLogModule = "vexilo_ai_native::portrait_retouching";

}  // namespace engine
