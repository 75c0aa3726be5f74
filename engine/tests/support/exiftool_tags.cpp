/*
 * Runs exiftool once for all the requested tags and parses its lines into a map. Failure to run, a
 * non-zero exit and a line of another shape all come back as the error text, which is why stderr
 * is merged into the output.
 */
#include "support/exiftool_tags.h"

#include <sstream>

#include "support/outside_command.h"

namespace engine::testing {

std::expected<std::map<std::string, std::string>, std::string> read_tags_with_exiftool(
    const std::string& path, const std::vector<std::string>& tags) {
  // -S prints "Tag: value" a line, so a missing tag cannot shift the others' values.
  std::string command = "exiftool -S -charset filename=UTF8";
  for (const std::string& tag : tags) command += " " + shell_quoted("-" + tag);
  const OutsideRun run = run_outside_command(command + " " + shell_quoted(path) + " 2>&1");
  if (run.exit_code != 0) return std::unexpected("exiftool exited with " + std::to_string(run.exit_code) + ": " + run.output);
  std::map<std::string, std::string> found;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) return std::unexpected("exiftool printed an unexpected line: " + line);
    // Split at the first ": ", so a value may contain one itself; of repeated tags the first
    // stays.
    found.emplace(line.substr(0, colon), line.substr(colon + 2));
  }
  return found;
}

}  // namespace engine::testing
