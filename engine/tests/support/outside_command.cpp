/*
 * Runs a command line through the shell and collects its output and exit code.
 */
#include "support/outside_command.h"

#include <sys/wait.h>

#include <cstdio>

namespace engine::testing {

OutsideRun run_outside_command(const std::string& command) {
  OutsideRun run;
  // test-programs: from callers of run_outside_command (shell)
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  while (const size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  // The output is read to its end first, so the child cannot block on a full pipe while pclose
  // waits for it.
  const int status = ::pclose(pipe);
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  return run;
}

std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  // A quote closes the word, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace engine::testing
