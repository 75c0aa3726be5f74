// Whole files written and read back by the benchmarks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace bench {

// Creates or empties the file and writes `bytes`; throws std::runtime_error when that fails.
void write_file(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// The file's text; empty when it cannot be read.
std::string read_text(const std::filesystem::path& path);

}  // namespace bench
