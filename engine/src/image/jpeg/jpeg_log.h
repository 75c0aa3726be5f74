// The log target of the JPEG paths.
#pragma once

#include <string_view>

namespace engine {

inline constexpr std::string_view kImageUtilsLogModule = "vexilo_ai_native::common::image_utils";

}  // namespace engine
