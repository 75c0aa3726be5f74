// A baseline 4:4:4 JPEG written a run of rows at a time, so that its encoding can go on while later rows
// are still being made. Its bytes are the ones encode_jpeg_turbo writes for the whole image at the same
// quality.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <vector>

#include "runtime/engine_error.h"

namespace engine {

class JpegRowEncoder {
 public:
  // An encoder of width × height packed RGB rows at `quality` 1…100. Sides past the JPEG limit and a
  // quality outside 1…100 are refused.
  static std::expected<JpegRowEncoder, EngineError> start(uint32_t width, uint32_t height, int quality);

  JpegRowEncoder(JpegRowEncoder&&) noexcept;
  JpegRowEncoder& operator=(JpegRowEncoder&&) noexcept;
  ~JpegRowEncoder();

  // Encodes the next `count` rows, packed RGB, one after another from `rows`. Rows past the image's height
  // and any call after a failure are refused.
  std::expected<void, EngineError> write_rows(const uint8_t* rows, uint32_t count);
  // The file's bytes once every row has been written.
  std::expected<std::vector<uint8_t>, EngineError> finish();

  struct State;

 private:
  explicit JpegRowEncoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace engine
