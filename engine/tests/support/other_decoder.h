// Reads written image files with an independent decoder (Pillow under Debian's /usr/bin/python3), so the
// tests see what another program sees of our JPEG and PNG files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::testing {

struct OtherDecoderView {
  std::string format;  // "JPEG", "PNG"
  uint32_t width = 0;
  uint32_t height = 0;
  std::string mode;        // "RGB", "RGBA", "L", "LA", "I" (16-bit grey) ...
  int jpeg_sampling = -1;  // 0 4:4:4, 1 4:2:2, 2 4:2:0; -1 for other files
  std::vector<int> first_pixel;
};

// None when the file cannot be decoded to the last pixel.
std::optional<OtherDecoderView> decode_with_other_decoder(const std::string& path);

}  // namespace engine::testing
