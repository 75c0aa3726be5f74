// The log module of the per-image face preprocessing.
#pragma once

#include <string_view>

namespace engine {

inline constexpr std::string_view kPreprocessLogModule = "vexilo_ai_native::face_cluster::preprocess";

}  // namespace engine
