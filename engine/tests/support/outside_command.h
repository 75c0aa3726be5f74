// Runs a shell command of an outside program (Debian's /usr/bin/python3 with Pillow or psd-tools,
// ImageMagick), so the tests see what another program makes of the files we write.
#pragma once

#include <string>

namespace engine::testing {

struct OutsideRun {
  int exit_code = -1;  // -1 when the command could not start or did not exit normally
  std::string output;  // what it printed on standard output (and standard error where the command joins it)
};

OutsideRun run_outside_command(const std::string& command);

// TEXT as one single-quoted shell word.
std::string shell_quoted(const std::string& text);

}  // namespace engine::testing
