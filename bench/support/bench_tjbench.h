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

}  // namespace bench
