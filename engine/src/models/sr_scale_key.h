// Which Real-ESRGAN model a relative model path names: the ×2 or the ×4 model.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::string_view kSuperResolutionX2Key = "real_esrgan/RealESRGAN_x2.onnx";
inline constexpr std::string_view kSuperResolutionX4Key = "real_esrgan/RealESRGAN_x4.onnx";

// True for the ×4 model, false for the ×2 model (backslashes count as slashes); any other path is an error.
std::expected<bool, std::string> sr_scale_from_relative_key(std::string_view relative_key);

// `text` in double quotes, with backslashes, quotes and control characters escaped.
std::string quoted_escaped(std::string_view text);

}  // namespace engine
