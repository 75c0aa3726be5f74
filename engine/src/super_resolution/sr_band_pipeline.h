// The enlargement of a whole photo in horizontal bands of overlapping tiles. A tile that fails for lack of
// memory restarts its band with the next smaller tile size; bands are cross-faded where they overlap.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string_view>

#include "image/rgb8_image.h"
#include "runtime/available_memory.h"
#include "runtime/engine_error.h"
#include "super_resolution/sr_finished_rows.h"

namespace engine {

// Enlarges one tile `scale` times (the model, or a stand-in in tests).
using TileUpscaler = std::function<std::expected<Rgb8Image, EngineError>(const Rgb8Image& tile)>;
// A progress message and its fraction of the whole job; empty when nobody listens.
using SrProgress = std::function<void(std::string_view message, double fraction)>;
// Asked before every band and tile: true once the job's caller has given it up. Empty: never.
using SrStopRequested = std::function<bool()>;

// The failure of a job whose caller gave it up: it ends before its next step and writes nothing.
inline constexpr std::string_view kSrStoppedText = "超分已停止";

struct SrPipelineContext {
  TileUpscaler upscale;
  AvailableMemoryReader available_memory;
  SrProgress progress;
  SrStopRequested stop_requested;
  // Given, it takes the output's rows in order as soon as no later band changes them, in the background
  // while the next bands are made. Empty: the output is only returned.
  SrRowsSink finished_rows;
};

// Whether the context's caller has given the job up.
bool sr_stop_requested(const SrPipelineContext& context);

// Writes the enlarged band (scale·W × scale·rows) at input row `y`; a later band is mixed over its first
// `fade_rows` output rows with what the band before left there.
void blend_band_into_output(Rgb8Image& output, const Rgb8Image& band, uint32_t y, uint32_t scale,
                            uint32_t fade_rows, bool first_band);

// The photo enlarged `scale` times. Output and band planes are refused before allocation when the
// available memory cannot hold them; a stop request ends it before its next tile with kSrStoppedText.
std::expected<Rgb8Image, EngineError> upscale_in_bands(const Rgb8Image& photo, uint32_t scale,
                                                       const SrPipelineContext& context);

}  // namespace engine
