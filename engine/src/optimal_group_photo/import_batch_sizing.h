// The figures an import batch sets itself up with: its progress range, how many workers it starts, how
// much decode memory its photos may hold together and how much one photo asks for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/records/group_photo_import.h"
#include "optimal_group_photo/face_progress.h"

namespace engine {

// The eye check takes part of the per-face share, so detection and opening get less with it on.
FaceProgressRange import_progress_range(bool check_eyes);

// max(min(photos, pool threads), 1).
uint32_t import_worker_count(size_t photos, uint32_t pool_threads);

// The decode budget less 11 MiB for each of clamp(online − 2, 1, 12) CPUs (saturating), at least 256 MiB.
uint64_t import_budget_capacity(uint64_t decode_budget, uint32_t online_cpus);

// width × height × 20 when both are known and non-zero, else the estimate for the file at `path`; plus
// the 115 MiB the analysis of one photo needs beside its pixels. Saturating.
uint64_t import_memory_request(const bridge::OgpImportPipelineImageInput& input);

}  // namespace engine
