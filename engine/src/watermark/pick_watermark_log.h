// The log target of the watermark routines.
#pragma once

#include <string_view>

namespace engine {

inline constexpr std::string_view kPickWatermarkLogModule = "vexilo_ai_native::common::pick_watermark";

}  // namespace engine
