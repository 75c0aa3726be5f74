// The log targets of the smart-pick analysis.
#pragma once

#include <string_view>

namespace engine {

inline constexpr std::string_view kSmartPickLogModule = "vexilo_ai_native::smart_pick::analysis";
inline constexpr std::string_view kSmartPickRawExposureLogModule = "vexilo_ai_native::smart_pick::raw_exposure";

}  // namespace engine
