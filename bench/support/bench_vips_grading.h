// The peer of the grading benchmarks: the `vips` command line on the graded image saved as a float .v file,
// `colourspace` to Lab and back, then `sharpen`, at a given concurrency (VIPS_CONCURRENCY).
#pragma once

#include <optional>
#include <vector>

#include "image/working_rgb.h"
#include "support/bench_temp_dir.h"

namespace bench {

// The three commands' added wall times in seconds, one per round after a warm-up round; none when vips is
// missing or fails. The files go into `folder`.
std::optional<std::vector<double>> vips_grading_chain_seconds(const TempDir& folder, const engine::WorkingRgb& image,
                                                              int threads, int rounds);

}  // namespace bench
