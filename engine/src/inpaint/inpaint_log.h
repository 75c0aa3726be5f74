// Log target of the inpaint module.
#pragma once

#include <string_view>

namespace engine {

inline constexpr std::string_view kInpaintLog = "vexilo_ai_native::inpaint::service";

}  // namespace engine
