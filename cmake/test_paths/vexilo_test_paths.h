#pragma once

#include <string>
#include <string_view>

namespace vexilo {

// An absolute path the build gave this test program under `key` (a source or build folder, generated
// models, a helper program), set with vexilo_test_paths() in CMake. Ends the program with a message
// when the build gave it no such path: a test cannot run without it.
const std::string& test_path(std::string_view key);

}  // namespace vexilo
