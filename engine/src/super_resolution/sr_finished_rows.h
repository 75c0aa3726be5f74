// The enlarged photo's finished rows handed to a consumer (the output's encoder) while later bands are
// still being made: each run of rows goes in the background, in order, one run at a time.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <future>
#include <optional>

#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// Takes `count` packed rows of the image, the next after the ones it took before.
using SrRowsSink = std::function<std::expected<void, EngineError>(const uint8_t* rows, uint32_t count)>;

class FinishedRowsHandoff {
 public:
  // `image` stays where it is and its handed rows unchanged until wait() has answered or the handoff is gone.
  FinishedRowsHandoff(const Rgb8Image& image, SrRowsSink sink);
  FinishedRowsHandoff(const FinishedRowsHandoff&) = delete;
  FinishedRowsHandoff& operator=(const FinishedRowsHandoff&) = delete;
  // Waits for the run in flight.
  ~FinishedRowsHandoff();

  // Hands the rows from the last handed one up to `finished_rows` to the sink in the background, after the
  // run before has ended; that run's failure comes back here instead, and nothing more is handed.
  std::expected<void, EngineError> hand_over(uint32_t finished_rows);
  // Waits for the last run: the first failure of any run, or none.
  std::expected<void, EngineError> wait();

 private:
  const Rgb8Image& image_;
  SrRowsSink sink_;
  uint32_t handed_ = 0;
  std::optional<EngineError> failure_;
  std::future<std::expected<void, EngineError>> running_;
};

}  // namespace engine
