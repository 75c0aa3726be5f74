// The searches' encodings: an image scaled to a side, and one JPEG attempt made from it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>

#include "compression/encode_attempt.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine::compress {

// The source itself at its own longest side; otherwise the source resized with the triangle filter so that
// its longest side becomes `side`.
class SideImage {
 public:
  SideImage(const Rgb8Image& source, uint32_t side);
  const Rgb8Image& image() const { return resized_ ? *resized_ : *source_; }

 private:
  const Rgb8Image* source_;
  std::optional<Rgb8Image> resized_;
};

uint32_t longest_side(const Rgb8Image& image);

// Errors: those of the JPEG encoder.
std::expected<AttemptRef, EngineError> encode_attempt(const Rgb8Image& image, int quality, int32_t subsampling);

}  // namespace engine::compress
