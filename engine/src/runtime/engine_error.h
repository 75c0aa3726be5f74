// The error value of engine operations. On the wire it is its text.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct EngineError {
  std::string message;
  // What led to the error, the nearest cause first.
  std::vector<std::string> causes;

  // The message; with causes, a blank line, "Caused by:" and the causes, numbered when there are several.
  std::string text() const;
};

}  // namespace engine
