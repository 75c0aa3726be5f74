// The log module most stages of the face batch jobs write under.
#pragma once

#include <string_view>

namespace engine {

inline constexpr std::string_view kBatchJobLogModule = "vexilo_ai_native::face_cluster::batch_job";

}  // namespace engine
