/*
 * Passes finished image rows to a sink on another thread, at most one run at a time. Each handover
 * first collects the result of the run before, which keeps the rows in order and stops after a
 * failure.
 */
#include "super_resolution/sr_finished_rows.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace engine {

FinishedRowsHandoff::FinishedRowsHandoff(const Rgb8Image& image, SrRowsSink sink)
    : image_(image), sink_(std::move(sink)) {}

FinishedRowsHandoff::~FinishedRowsHandoff() {
  // The running task uses this object and the image, so neither may go before it ends.
  if (running_.valid()) running_.wait();
}

std::expected<void, EngineError> FinishedRowsHandoff::wait() {
  if (running_.valid()) {
    try {
      if (auto ended = running_.get(); !ended) failure_ = std::move(ended.error());
    } catch (const std::exception& fault) {
      failure_ = EngineError{std::string("超分结果写出失败: ") + fault.what(), {}};
    }
  }
  // get() empties the future, so the failure is kept here and every later call answers with it
  // again.
  if (failure_) return std::unexpected(*failure_);
  return {};
}

std::expected<void, EngineError> FinishedRowsHandoff::hand_over(uint32_t finished_rows) {
  if (auto before = wait(); !before) return before;
  const uint32_t last = std::min(finished_rows, image_.height);
  if (last <= handed_) return {};
  const uint8_t* rows = image_.pixels.data() + size_t{handed_} * image_.width * 3;
  const uint32_t count = last - handed_;
  handed_ = last;
  try {
    running_ = std::async(std::launch::async, [this, rows, count] { return sink_(rows, count); });
  } catch (const std::system_error&) {
    // No thread to spare: the rows are taken here instead.
    if (auto taken = sink_(rows, count); !taken) failure_ = std::move(taken.error());
  }
  return {};
}

}  // namespace engine
