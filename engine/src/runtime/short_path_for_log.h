// The short name of a photo in the scene-split log lines.
#pragma once

#include <string>
#include <string_view>

namespace engine {

inline constexpr size_t kLogNameMaxChars = 80;

// The path's file name (the whole text when the last component is no plain name or not UTF-8); a name of
// more than 80 characters becomes "…" and its last 79 characters.
std::string short_path_for_log(std::string_view path);

}  // namespace engine
