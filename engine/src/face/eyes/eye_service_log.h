// The log module of the eye-state service and its batch runs.
#pragma once

#include <string_view>

namespace engine {

inline constexpr std::string_view kEyeServiceLogModule = "vexilo_ai_native::eye_detection::service";

}  // namespace engine
