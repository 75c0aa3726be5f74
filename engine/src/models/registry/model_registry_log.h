// The log module of model loading and release, shared by the registry and the OCR engine it loads.
#pragma once

#include <string_view>

namespace engine {

inline constexpr std::string_view kModelRegistryLogModule = "vexilo_ai_native::common::model_registry";

}  // namespace engine
