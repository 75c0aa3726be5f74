#pragma once

#include <string_view>

namespace engine {

// Ends the process at once: a fault inside an exported entry cannot be handed to its C caller.
[[noreturn]] void abort_with(std::string_view text) noexcept;

}  // namespace engine
