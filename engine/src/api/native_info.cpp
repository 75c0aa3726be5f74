/*
 * Answers with constant text, so neither function needs start-up first.
 */
#include "api/native_info.h"

#include "bridge/content_hash.h"

namespace engine {

std::string get_native_version() { return bridge::kNativeVersion; }

std::string test_ffi() { return "FFI OK"; }

}  // namespace engine
