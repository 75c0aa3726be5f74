// The EXIF a written file carries as exiftool reads it, so the tests see another program's reading of the
// metadata rather than our own parser's.
#pragma once

#include <expected>
#include <map>
#include <string>
#include <vector>

namespace engine::testing {

// The named tags (exiftool's names, e.g. "Make", "ExifImageWidth") that the file has, tag -> value as exiftool
// prints it; a tag the file lacks is left out. The error holds exiftool's output, a missing program's
// message among it.
std::expected<std::map<std::string, std::string>, std::string> read_tags_with_exiftool(
    const std::string& path, const std::vector<std::string>& tags);

}  // namespace engine::testing
