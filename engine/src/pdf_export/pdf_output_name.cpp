/*
 * Derives a PDF's path from an image's path and a target folder. The path is split into
 * components, the last one gives the stem, and candidates are tried in order against the probe.
 * Both the stem and the check against the source image rest on the same splitting, so a change to
 * it affects names and the protection of the source alike.
 */
#include "pdf_export/pdf_output_name.h"

#include <sys/stat.h>

#include <chrono>
#include <optional>

#include <fmt/format.h>

#include "bridge/utf8.h"

namespace engine {
namespace {

constexpr uint32_t kLastNumberedCandidate = 100000;
constexpr std::string_view kFallbackStem = "image";

// Because empty names are dropped, "a/b/" still names "b".
std::optional<std::string_view> file_name(std::string_view path) {
  const std::vector<std::string_view> components = path_components(path);
  if (components.empty()) return std::nullopt;
  const std::string_view last = components.back();
  if (last == "/" || last == "." || last == "..") return std::nullopt;
  return last;
}

std::string join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.ends_with('/')) path += '/';
  return path + std::string(name);
}

}  // namespace

PdfNameProbe system_pdf_name_probe() {
  return {[](const std::string& path) {
            // True only when the query succeeds, so a path that cannot be examined counts as free.
            struct stat status {};
            return ::stat(path.c_str(), &status) == 0;
          },
          [] {
            const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
            return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
          }};
}

// The views point into the caller's text, which must outlive them. "./a//b/." gives ".", "a", "b",
// and an empty path gives no components.
std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> components;
  if (path.starts_with('/')) components.push_back(path.substr(0, 1));
  size_t start = 0;
  // Start equal to the size is one last empty name, which is dropped; the step past the end then
  // stops the loop.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(start, end - start);
    const bool leading_current = name == "." && start == 0;
    if (!name.empty() && (name != "." || leading_current)) components.push_back(name);
    start = end + 1;
  }
  return components;
}

std::string pdf_output_stem(std::string_view image_path) {
  const std::optional<std::string_view> name = file_name(image_path);
  if (!name) return std::string(kFallbackStem);
  const size_t dot = name->rfind('.');
  // "a.tar.gz" gives "a.tar", while ".jpg" stays ".jpg" because cutting at its dot would leave
  // nothing.
  const std::string_view stem = (dot == std::string_view::npos || dot == 0) ? *name : name->substr(0, dot);
  if (bridge::utf8_error(stem)) return std::string(kFallbackStem);
  return std::string(stem);
}

std::string choose_pdf_output_path(std::string_view folder, std::string_view image_path, const PdfNameProbe& probe) {
  const std::string stem = pdf_output_stem(image_path);
  const std::vector<std::string_view> source = path_components(image_path);
  auto free = [&](const std::string& candidate) {
    // Compared by components rather than text, so "/a//x.pdf" and "/a/x.pdf" count as the same
    // file. Links and ".." are not resolved.
    return !probe.exists(candidate) && path_components(candidate) != source;
  };
  if (std::string candidate = join(folder, stem + ".pdf"); free(candidate)) return candidate;
  for (uint32_t number = 1; number <= kLastNumberedCandidate; ++number) {
    if (std::string candidate = join(folder, fmt::format("{}_{}.pdf", stem, number)); free(candidate)) return candidate;
  }
  // The time stands in for a number once the numbered names are used up.
  return join(folder, fmt::format("{}_{}.pdf", stem, probe.now_ms()));
}

}  // namespace engine
