// Reads a PNG file with an independent decoder (Pillow under Debian's /usr/bin/python3), so the tests see
// what another program sees of the PNGs we write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::testing {

struct PillowImage {
  std::string format;  // "PNG"
  std::string mode;    // as stored: "RGBA", "RGB" ...
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // every pixel converted to RGBA by Pillow
};

// None when Pillow cannot decode the file to its last pixel.
std::optional<PillowImage> read_with_pillow(const std::string& path);

}  // namespace engine::testing
