// The thumbnail peer of the benchmarks that show photo tiles: `vipsthumbnail` making the photos' thumbnails at
// a width (shrink-on-load, with its JPEG encode), and the load average printed beside such figures.
#pragma once

#include <string>
#include <vector>

#include "support/bench_temp_dir.h"

namespace bench {

// Milliseconds for vipsthumbnail to make the thumbnails `width` wide into `out`, the photos dealt round `runs`
// processes started together (one vips thread each when there are several). Throws when vipsthumbnail cannot
// start or fails.
double vips_thumbnails_ms(const std::vector<std::string>& photos, int width, const TempDir& out, int runs);

// The system's load average over the last minute; -1 when unknown.
double load_average();

}  // namespace bench
