/*
 * Asks two outside programs for a file's resolution and joins their answers into one line, in
 * which a failure appears as text and so shows up in a string comparison.
 */
#include "support/outside_resolution.h"

#include <fmt/format.h>

#include <sstream>

#include "support/outside_command.h"

namespace engine::testing {
namespace {

constexpr const char* kPillowScript =
    "import sys\n"
    "from PIL import Image\n"
    "d = Image.open(sys.argv[1]).info.get('dpi')\n"
    "print('none' if d is None else '%.2f %.2f' % (float(d[0]), float(d[1])))\n";

std::string identify_part(const std::string& path) {
  const OutsideRun run = run_outside_command("identify -format '%x %y %U' " + shell_quoted(path) + " 2>&1");
  std::istringstream in(run.output);
  double x = 0;
  double y = 0;
  std::string unit;
  if (run.exit_code != 0 || !(in >> x >> y >> unit)) return "identify failed: " + run.output;
  // Two decimals absorb unit conversion: 11811 pixels per metre are 299.9994 per inch and print as
  // 300.00.
  return fmt::format("identify {:.2f} {:.2f} {}", x, y, unit);
}

std::string pillow_part(const std::string& path) {
  const OutsideRun run =
      run_outside_command("/usr/bin/python3 -c " + shell_quoted(kPillowScript) + " " + shell_quoted(path) + " 2>&1");
  // print ends its output with a newline, which would otherwise end up in the joined line.
  std::string seen = run.output;
  while (!seen.empty() && seen.back() == '\n') seen.pop_back();
  if (run.exit_code != 0) return "Pillow failed: " + seen;
  return "Pillow " + seen;
}

}  // namespace

std::string resolution_seen_outside(const std::string& path) {
  return identify_part(path) + ", " + pillow_part(path);
}

}  // namespace engine::testing
