// Transparent hashing for maps keyed by std::string, so that look-ups by std::string_view allocate nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  size_t operator()(const std::string& text) const noexcept { return std::hash<std::string_view>{}(text); }
};

}  // namespace engine
