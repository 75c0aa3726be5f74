/*
 * Tells the ×4 model from the ×2 model by how a path ends. On any other path it returns an error
 * that quotes the path through quoted_escaped, so control characters and broken UTF-8 stay
 * readable in the message.
 */
#include "models/sr_scale_key.h"

#include <algorithm>

#include <fmt/format.h>

#include "bridge/utf8.h"

namespace engine {

std::string quoted_escaped(std::string_view text) {
  std::string out = "\"";
  for (size_t pos = 0; pos < text.size();) {
    const bridge::Utf8Step step = bridge::utf8_step(text, pos);
    // An invalid sequence becomes U+FFFD, so the result stays valid UTF-8 whatever bytes the path
    // holds.
    const char32_t c = step.valid ? step.code_point : U'\uFFFD';
    switch (c) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\t': out += "\\t"; break;
      case U'\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", static_cast<uint32_t>(c));
        } else {
          bridge::append_utf8(out, c);
        }
    }
    pos += step.length;
  }
  return out + "\"";
}

std::expected<bool, std::string> sr_scale_from_relative_key(std::string_view relative_key) {
  std::string normalised(relative_key);
  std::ranges::replace(normalised, '\\', '/');
  // Only the end is compared, so a longer path with folders in front matches too.
  if (normalised.ends_with(kSuperResolutionX4Key)) return true;
  if (normalised.ends_with(kSuperResolutionX2Key)) return false;
  return std::unexpected(fmt::format("relative_key 须为 real_esrgan/RealESRGAN_x2.onnx 或 RealESRGAN_x4.onnx，实际 {}",
                                     quoted_escaped(relative_key)));
}

}  // namespace engine
