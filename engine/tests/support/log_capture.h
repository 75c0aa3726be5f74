// Collects the engine's log lines while it lives. Installs the process logger when no test did yet, so
// lines are written from then on.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine::testing {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Lines as written, "[LEVEL] module - message", without colour or line break.
  std::vector<std::string> lines() const;
  // Lines that contain `text`.
  std::vector<std::string> lines_containing(std::string_view text) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  uint64_t observer_id_;
};

// Whether any captured line contains `text`.
inline bool contains(const LogCapture& log, std::string_view text) { return !log.lines_containing(text).empty(); }

}  // namespace engine::testing
