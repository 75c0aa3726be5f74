// tjbench, TurboJPEG's own benchmark, as the peer of the JPEG decodes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/bench_temp_dir.h"

namespace bench {

// Milliseconds per RGB decode of the photo from tjbench's "Frame rate:" line (3 s of decodes after a 1 s
// warm-up), at the scaling factor `scale` ("1/2", "1/8") or full size when empty; none when tjbench cannot run.
std::optional<double> tjbench_ms(const TempDir& folder, const std::string& photo, std::string_view scale);

// Milliseconds of one RGB encode of the PPM at `quality` with chroma `subsampling` ("444", "420") plus one decode
// of the result, from the "Compress" and "Decompress" frame rates; none when tjbench cannot run.
std::optional<double> tjbench_roundtrip_ms(const TempDir& folder, const std::string& ppm, int quality,
                                           std::string_view subsampling);

}  // namespace bench
