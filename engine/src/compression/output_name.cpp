/*
 * Derives an output name from the input's name and looks for a free variant in the folder. The
 * stem comes first, then the candidates are tested through the probe, whose two functions stand
 * for the file system and the clock. No file is created here.
 */
#include "compression/output_name.h"

#include <fmt/format.h>

#include <chrono>
#include <system_error>

#include "bridge/utf8.h"

namespace engine::compress {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFallbackStem = "compressed";

// Compares text only: "x/../a.jpg" equals "a.jpg", but links are not resolved. A path that cannot
// be made absolute counts as different.
bool same_path(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const fs::path abs_a = fs::absolute(a, ec).lexically_normal();
  if (ec) return false;
  const fs::path abs_b = fs::absolute(b, ec).lexically_normal();
  return !ec && abs_a == abs_b;
}

}  // namespace

std::string output_stem(const std::string& input_path) {
  const fs::path name = fs::path(input_path).filename();
  const std::string text = name.string();
  if (text.empty() || text == "." || text == "..") return std::string(kFallbackStem);
  // The leading dot of a hidden file's name does not start an extension.
  const size_t dot = text.rfind('.');
  // "a.tar.gz" gives "a.tar".
  std::string stem = (dot == std::string::npos || dot == 0) ? text : text.substr(0, dot);
  if (bridge::utf8_error(stem)) return std::string(kFallbackStem);
  return stem;
}

NameProbe file_system_probe() {
  return {[](const fs::path& path) {
            std::error_code ec;
            // The link itself is examined, not its target. A status that fails for another reason,
            // such as denied access, is not not_found, so the name counts as taken.
            return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
          },
          [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
          }};
}

fs::path choose_output_path(const fs::path& folder, const std::string& stem, std::string_view extension,
                            const fs::path& input_path, const NameProbe& probe) {
  const auto free = [&](const fs::path& candidate) {
    // The second test keeps the input's own path out even if the probe reports it as free.
    return !probe.taken(candidate) && !same_path(candidate, input_path);
  };
  fs::path candidate = folder / fmt::format("{}.{}", stem, extension);
  if (free(candidate)) return candidate;
  for (uint32_t n = 1; n <= kMaxNumberedNames; ++n) {
    candidate = folder / fmt::format("{}_{}.{}", stem, n, extension);
    if (free(candidate)) return candidate;
  }
  return folder / fmt::format("{}_{}.{}", stem, probe.now_ms(), extension);
}

}  // namespace engine::compress
