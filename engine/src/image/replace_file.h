// Writing a whole file so that a failure never leaves it half written.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace engine {

// Writes the bytes into a new file beside `path` and renames it over `path`, replacing any file there.
// A replaced file's permission bits carry over, and the new file is never more open than that while written.
// On failure the temporary file is removed and the error is the system's text; `path` is untouched.
std::expected<void, std::string> replace_file_contents(const std::string& path, std::span<const uint8_t> bytes);

// Where replace_file_through stopped, with the system's text.
struct ReplaceFileFailure {
  enum class Step { write, rename } step = Step::write;
  std::string text;
};

// Writes the bytes into the named temporary file, then renames it over `path`. On failure the temporary
// file is removed and `path` is untouched.
std::expected<void, ReplaceFileFailure> replace_file_through(const std::string& temporary, const std::string& path,
                                                             std::span<const uint8_t> bytes);

}  // namespace engine
