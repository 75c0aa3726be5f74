#include "support/bench_tjbench.h"

#include <cstdlib>
#include <vector>

#include "support/bench_files.h"
#include "support/bench_process.h"

namespace bench {

std::optional<double> tjbench_ms(const TempDir& folder, const std::string& photo, std::string_view scale) {
  std::vector<std::string> args{"tjbench", photo, "-rgb", "-benchtime", "3", "-warmup", "1", "-nowrite"};
  if (!scale.empty()) args.insert(args.end(), {"-scale", std::string(scale)});
  const std::string out = folder.path("tjbench.txt");
  if (!run_timed({.args = args, .output_file = out, .errors_to_output = true})) return std::nullopt;
  const std::string text = read_text(out);
  const size_t at = text.find("Frame rate:");
  if (at == std::string::npos) return std::nullopt;
  const double fps = std::strtod(text.c_str() + at + 11, nullptr);
  return fps > 0 ? std::optional<double>(1e3 / fps) : std::nullopt;
}

}  // namespace bench
