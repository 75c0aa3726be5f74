// File-name tests on a path's extension: camera RAW files and JPEG files.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace engine {

// The 40 camera RAW extensions, lower case.
std::span<const std::string_view> camera_raw_extensions();

// The text after the last dot of the path's last component; none for a name without one, a name that
// starts with its only dot (".jpg"), "..", a root, or an extension that is not valid UTF-8.
// "a." gives the empty extension.
std::optional<std::string_view> path_extension(std::string_view path);

// Whether the extension is one of camera_raw_extensions(), ignoring ASCII case.
bool is_raw_extension(std::string_view path);

// Whether the extension is "jpg" or "jpeg", ignoring ASCII case.
bool has_jpeg_extension(std::string_view path);

}  // namespace engine
