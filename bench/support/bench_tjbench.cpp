#include "support/bench_tjbench.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/bench_files.h"
#include "support/bench_process.h"

namespace bench {

namespace {

constexpr std::string_view kFrameRate = "Frame rate:";

// tjbench's output, or none when it cannot run.
std::optional<std::string> tjbench_output(const TempDir& folder, const std::vector<std::string>& args) {
  const std::string out = folder.path("tjbench.txt");
  if (!run_timed({.args = args, .output_file = out, .errors_to_output = true})) return std::nullopt;
  return read_text(out);
}

// Milliseconds a frame from the first frame rate at or after `from`.
std::optional<double> frame_ms_after(const std::string& text, size_t from) {
  const size_t at = from == std::string::npos ? from : text.find(kFrameRate, from);
  if (at == std::string::npos) return std::nullopt;
  const double fps = std::strtod(text.c_str() + at + kFrameRate.size(), nullptr);
  return fps > 0 ? std::optional<double>(1e3 / fps) : std::nullopt;
}

}  // namespace

std::optional<double> tjbench_ms(const TempDir& folder, const std::string& photo, std::string_view scale) {
  std::vector<std::string> args{"tjbench", photo, "-rgb", "-benchtime", "3", "-warmup", "1", "-nowrite"};
  if (!scale.empty()) args.insert(args.end(), {"-scale", std::string(scale)});
  const auto text = tjbench_output(folder, args);
  return text ? frame_ms_after(*text, 0) : std::nullopt;
}

std::optional<double> tjbench_roundtrip_ms(const TempDir& folder, const std::string& ppm, int quality,
                                           std::string_view subsampling) {
  const auto text = tjbench_output(folder, {"tjbench", ppm, std::to_string(quality), "-subsamp",
                                            std::string(subsampling), "-rgb", "-benchtime", "3", "-warmup", "1",
                                            "-nowrite"});
  if (!text) return std::nullopt;
  const auto encode = frame_ms_after(*text, text->find("Compress "));
  const auto decode = frame_ms_after(*text, text->find("Decompress "));
  if (!encode || !decode) return std::nullopt;
  return *encode + *decode;
}

}  // namespace bench
