/*
 * Classifies paths by their text alone, without touching the disk. path_extension isolates the
 * last component and cuts it after its last dot, and both tests compare that piece with known
 * extensions. The extension it returns is a view into the caller's path and is valid only as long
 * as that text is.
 */
#include "image/raw/raw_extensions.h"

#include <algorithm>
#include <array>

#include "bridge/utf8.h"

namespace engine {
namespace {

constexpr std::array<std::string_view, 40> kCameraRawExtensions = {
    "3fr", "ari", "arw", "bay", "cap", "cr2", "cr3", "crw", "cs1", "dc2", "dcr", "dcs", "dng", "drf",
    "erf", "fff", "iiq", "k25", "kdc", "mef", "mdc", "mfw", "mos", "mrw", "nef", "nrw", "orf", "pef",
    "ptx", "pxn", "r3d", "raf", "raw", "rdc", "rw2", "rwl", "sr2", "srf", "srw", "x3f",
};

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // Only A to Z are folded, whatever the locale; other bytes must match exactly. The sizes are
  // compared first because std::equal reads as many characters from b as a has.
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

// The last component of the path, with trailing separators and "." components dropped; empty for a
// root or an empty path.
std::string_view last_component(std::string_view path) {
  // Each turn drops one character: "a/b.nef/./" becomes "a/b.nef/.", then "a/b.nef/", then
  // "a/b.nef". A dot that belongs to a name, as in "a.", stays.
  while (!path.empty()) {
    if (path.back() == '/') {
      path.remove_suffix(1);
    } else if (path == "." || path.ends_with("/.")) {
      path.remove_suffix(1);
    } else {
      break;
    }
  }
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::span<const std::string_view> camera_raw_extensions() { return kCameraRawExtensions; }

std::optional<std::string_view> path_extension(std::string_view path) {
  const std::string_view name = last_component(path);
  // Without this test ".." would split at its second dot and give an empty extension.
  if (name.empty() || name == "..") return std::nullopt;
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view extension = name.substr(dot + 1);
  if (bridge::utf8_error(extension)) return std::nullopt;
  return extension;
}

bool is_raw_extension(std::string_view path) {
  const auto extension = path_extension(path);
  if (!extension) return false;
  // The empty extension of "a." matches nothing, since the list has no empty entry.
  return std::any_of(kCameraRawExtensions.begin(), kCameraRawExtensions.end(),
                     [&](std::string_view raw) { return equals_ignoring_ascii_case(*extension, raw); });
}

bool has_jpeg_extension(std::string_view path) {
  const auto extension = path_extension(path);
  return extension && (equals_ignoring_ascii_case(*extension, "jpg") || equals_ignoring_ascii_case(*extension, "jpeg"));
}

}  // namespace engine
