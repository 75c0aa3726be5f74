// The log module the model loaders write under.
#pragma once

#include <string_view>

namespace engine {

inline constexpr std::string_view kModelsLogModule = "vexilo_ai_native::common::models";

}  // namespace engine
