// Log targets of the super resolution module.
#pragma once

#include <string_view>

namespace engine {

inline constexpr std::string_view kSrResolutionLog = "vexilo_ai_native::super_resolution::resolution";
inline constexpr std::string_view kSrServiceLog = "vexilo_ai_native::super_resolution::service";

}  // namespace engine
