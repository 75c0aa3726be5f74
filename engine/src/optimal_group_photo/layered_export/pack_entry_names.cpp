/*
 * Turns arbitrary labels into file names that can share one folder: each label is cleaned, then
 * numbered until it is new to the caller's set. The set is the only state carried between calls,
 * so one pack must pass the same set for every file it writes. Nothing here touches the disk, so
 * files already in the folder are not noticed.
 */
#include "optimal_group_photo/layered_export/pack_entry_names.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace engine {

namespace {

constexpr std::string_view kPackForbiddenAscii = "*?\\|/\":<>";

// Takes an unsigned byte, so UTF-8 bytes from 128 up pass and a Chinese label survives.
bool forbidden_ascii(unsigned char c) { return c < 32 || c == 127 || kPackForbiddenAscii.find(char(c)) != std::string_view::npos; }

// U+0080..U+009F: two bytes, C2 80 to C2 9F.
bool c1_control_at(std::string_view text, size_t at) {
  return at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0xC2 &&
         static_cast<unsigned char>(text[at + 1]) >= 0x80 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

}  // namespace

std::string sanitize_file_name(std::string_view label) {
  std::string out;
  out.reserve(label.size());
  for (size_t at = 0; at < label.size(); ++at) {
    if (c1_control_at(label, at)) {
      out.push_back('_');
      // Skips the second byte so that the pair gives one underscore, not a stray continuation
      // byte.
      ++at;
    } else if (forbidden_ascii(static_cast<unsigned char>(label[at]))) {
      out.push_back('_');
    } else {
      out.push_back(label[at]);
    }
  }
  while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  // Tested after the trim, since a label such as ". ." shrinks to nothing.
  return out.empty() ? std::string("图层") : out;
}

std::string unique_pack_entry_name(const std::string& folder, std::string_view label, std::string_view extension,
                                   PackEntryNames& taken) {
  const std::string base = sanitize_file_name(label);
  while (extension.starts_with('.')) extension.remove_prefix(1);
  std::string candidate = fmt::format("{}.{}", base, extension);
  // A taken "face.png" gives "face_2.png", then "face_3.png".
  for (uint64_t k = 2; taken.contains(candidate); ++k) candidate = fmt::format("{}_{}.{}", base, k, extension);
  taken.insert(candidate);
  return (std::filesystem::path(folder) / candidate).string();
}

std::string pack_base_extension(const std::string& base_path) {
  const std::string name = std::filesystem::path(base_path).filename().string();
  const size_t dot = name.rfind('.');
  // ".jpg" has its dot at 0 and "photo." has it last, so both get the fallback.
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return "jpg";
  std::string ext = name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
    return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
  });
  return ext;
}

}  // namespace engine
