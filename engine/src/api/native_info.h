// Bridge functions that report on the engine library itself.
#pragma once

#include <string>

namespace engine {

// The engine's version text.
std::string get_native_version();
// A call that does nothing else, to prove the road from the app to the engine and back.
std::string test_ffi();

}  // namespace engine
