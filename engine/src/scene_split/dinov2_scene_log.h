// The log module of the scene split job.
#pragma once

#include <string_view>

namespace engine {

inline constexpr std::string_view kDinov2SceneLogModule = "vexilo_ai_native::face_cluster::dinov2_scene";

}  // namespace engine
