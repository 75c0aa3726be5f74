#include "runtime/short_path_for_log.h"

#include <filesystem>
#include <vector>

#include <fmt/core.h>

#include "bridge/utf8.h"

namespace engine {
namespace {

// The last component when it is a plain name ("." and ".." are not, nor is an empty one after a slash).
std::string_view file_name_or_whole(std::string_view path) {
  const std::string name = std::filesystem::path(path).filename().string();
  if (name.empty() || name == "." || name == ".." || bridge::utf8_error(name)) return path;
  return path.substr(path.size() - name.size());
}

// Byte offsets at which the code points of `text` start.
std::vector<size_t> code_point_starts(std::string_view text) {
  std::vector<size_t> starts;
  for (size_t pos = 0; pos < text.size(); pos += bridge::utf8_step(text, pos).length) starts.push_back(pos);
  return starts;
}

}  // namespace

std::string short_path_for_log(std::string_view path) {
  const std::string_view name = file_name_or_whole(path);
  const std::vector<size_t> starts = code_point_starts(name);
  if (starts.size() <= kLogNameMaxChars) return std::string(name);
  return fmt::format("…{}", name.substr(starts[starts.size() - (kLogNameMaxChars - 1)]));
}

}  // namespace engine
