// The automatic volume mode: the JPEG whose size comes as close to a target as it can without exceeding it,
// searched over sides, qualities 70…95 and the 4:2:2 and 4:2:0 samplings.
#pragma once

#include <cstdint>
#include <expected>

#include "compression/encode_attempt.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine::compress {

// A probe first, then bisections over the quality at sides around the size estimate, then larger sides;
// stops once an attempt lands within 90…100 % of the target. Answers the largest fitting attempt, or the
// smallest one over the target when none fits. Errors: those of the JPEG encoder.
std::expected<AttemptRef, EngineError> search_volume(const Rgb8Image& decoded, uint64_t target_bytes,
                                                     uint64_t input_bytes);

}  // namespace engine::compress
