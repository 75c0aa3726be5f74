// How Chinese name recognition writes to the log: its module and how a name that may be missing reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace engine {

inline constexpr std::string_view kNerLogModule = "vexilo_ai_native::ner_chinese";

// "Some(\"name\")" or "None".
inline std::string optional_name_text(const std::optional<std::string>& name) {
  return name ? fmt::format("Some(\"{}\")", *name) : std::string("None");
}

}  // namespace engine
