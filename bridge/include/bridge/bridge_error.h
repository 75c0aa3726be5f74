// Failures of the bridge codec. A message that cannot be read is a caller's programming error: the reader
// throws, and the side that reads turns the exception into its own failure (a panic reply in the engine,
// a failed call in the app).
#pragma once

#include <stdexcept>
#include <string>

namespace bridge {

// Every text starts with this prefix, so that all read failures are recognisable as such.
inline constexpr const char* kReadErrorPrefix = "failed to read bridge message: ";

class BridgeReadError : public std::runtime_error {
 public:
  explicit BridgeReadError(const std::string& detail) : std::runtime_error(kReadErrorPrefix + detail) {}
};

class BridgeWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace bridge
