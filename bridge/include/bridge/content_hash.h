#pragma once

#include <cstdint>

namespace bridge {

// Identifies the bridge function table (ids, argument and result layouts) both sides were built from.
// Any change of the table changes this value.
inline constexpr int32_t kContentHash = static_cast<int32_t>(0x84DD7018u);

// The engine's version text.
inline constexpr const char* kNativeVersion = "v0.1.0";

}  // namespace bridge
