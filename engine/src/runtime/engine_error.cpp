/*
 * Joins an error's message and causes into one text; a lone cause is indented without a number,
 * several are counted from 0.
 */
#include "runtime/engine_error.h"

#include <fmt/format.h>

namespace engine {

std::string EngineError::text() const {
  if (causes.empty()) return message;
  std::string out = message + "\n\nCaused by:";
  if (causes.size() == 1) return out + "\n    " + causes.front();
  for (size_t i = 0; i < causes.size(); ++i) out += fmt::format("\n    {}: {}", i, causes[i]);
  return out;
}

}  // namespace engine
