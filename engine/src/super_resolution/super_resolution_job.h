// The super resolution job: check the request, decode the photo, enlarge it in bands with the loaded
// Real-ESRGAN model and write it.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "runtime/engine_error.h"
#include "super_resolution/sr_band_pipeline.h"

namespace engine {

inline constexpr std::string_view kSuperResolutionCompleted = "Super resolution completed";

struct SuperResolutionRequest {
  std::string input_path;
  std::string output_path;
  uint32_t scale = 0;
  uint32_t jpeg_quality = 0;
};

// "Super resolution completed", or the first failure: the scale, the model, the output name, the photo,
// the model's scale, memory, a tile, the file. Tile runs go to the loaded super_resolution model unless
// `upscale` stands in for it. A stop request ends the job before its next tile or before the file is
// written (kSrStoppedText); one that comes while the file is written removes it again, so a stopped job
// leaves no file.
std::expected<std::string, EngineError> run_super_resolution_job(const SuperResolutionRequest& request,
                                                                 const SrProgress& progress,
                                                                 const AvailableMemoryReader& available_memory,
                                                                 const TileUpscaler& upscale = {},
                                                                 const SrStopRequested& stop_requested = {});

}  // namespace engine
