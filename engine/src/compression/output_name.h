// Where a compressed file goes: a free name in the output folder derived from the input's name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine::compress {

// How many numbered names are tried before the clock decides.
inline constexpr uint32_t kMaxNumberedNames = 100000;

// The input's file name without its last extension; "compressed" when there is no usable name or it is not
// UTF-8. A name whose only dot leads (".hidden") stays whole.
std::string output_stem(const std::string& input_path);

struct NameProbe {
  // Whether any file system entry (a dangling link included) is at the path.
  std::function<bool(const std::filesystem::path&)> taken;
  std::function<int64_t()> now_ms;  // milliseconds since 1970
};
NameProbe file_system_probe();

// "{stem}.{ext}", else "{stem}_{n}.{ext}" for n = 1…100000: the first that is free and is not the input
// itself; when all are taken, "{stem}_{now_ms}.{ext}" unchecked.
std::filesystem::path choose_output_path(const std::filesystem::path& folder, const std::string& stem,
                                         std::string_view extension, const std::filesystem::path& input_path,
                                         const NameProbe& probe);

}  // namespace engine::compress
