/*
 * Registers an observer with the engine log, stores each reported line under a mutex and removes
 * the observer on destruction.
 */
#include "support/log_capture.h"

#include "runtime/engine_log.h"

namespace engine::testing {

LogCapture::LogCapture() {
  install_engine_log();
  observer_id_ = engine_log().add_observer([this](std::string_view line) {
    const std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
  });
}

LogCapture::~LogCapture() { engine_log().remove_observer(observer_id_); }

std::vector<std::string> LogCapture::lines() const {
  const std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::lines_containing(std::string_view text) const {
  std::vector<std::string> found;
  // lines() returns a copy, so moving matches out of it leaves the stored lines intact.
  for (auto& line : lines()) {
    if (line.find(text) != std::string::npos) found.push_back(std::move(line));
  }
  return found;
}

}  // namespace engine::testing
