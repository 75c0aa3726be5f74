// Putting the compression tool's result on disk.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

#include "runtime/engine_error.h"

namespace engine::compress {

// Creates or truncates the file and writes the bytes; a write that fails part-way leaves what was written.
// Errors: "无法写入文件 {path}: {cause}".
std::expected<void, EngineError> write_output_file(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Errors: "复制文件失败 {source} -> {target}: {cause}".
std::expected<void, EngineError> copy_input_file(const std::filesystem::path& source,
                                                 const std::filesystem::path& target);

// The file's size from its status; 0 when the status cannot be read.
uint64_t file_size_or_zero(const std::filesystem::path& path);

}  // namespace engine::compress
