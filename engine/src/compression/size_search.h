// The size mode: the prepared image as one JPEG at the chosen quality, or, with a target size, the best of a
// shrinking search over sides, samplings and qualities.
#pragma once

#include <cstdint>
#include <expected>

#include "compression/encode_attempt.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine::compress {

// quality is already within 1…100. Without a target (0) the single encoding is the answer. With one, every
// side from the prepared image's longest down to max(min_side, 64) is tried with 4:2:2 and 4:2:0, the
// quality lowered one step at a time to 70 until the JPEG fits; the answer is the best-scoring attempt
// within 90…100 % of the target, else the largest fitting one, else the smallest one over the target.
// Errors: those of the JPEG encoder.
std::expected<AttemptRef, EngineError> encode_size_mode(const Rgb8Image& prepared, int quality, uint64_t target_bytes,
                                                        uint32_t min_side);

}  // namespace engine::compress
