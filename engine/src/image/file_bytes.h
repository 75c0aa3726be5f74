// Whole-file reads and the JPEG start marker search that the decoding paths share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/engine_error.h"

namespace engine {

// The search for FF D8 looks no further than this many bytes.
inline constexpr size_t kJpegStartSearchLimit = 65535;

// "无法打开文件 {path}: {cause}" when the file cannot be opened; a read failure after that carries the
// system's text alone.
std::expected<std::vector<uint8_t>, EngineError> read_file_bytes(const std::string& path);
// The file's first `limit` bytes, or all of it when it is shorter; errors as read_file_bytes gives them.
std::expected<std::vector<uint8_t>, EngineError> read_file_head(const std::string& path, size_t limit);

// The bytes begin with the eight-byte PNG signature.
bool has_png_signature(std::span<const uint8_t> bytes);

// Offset of the first FF D8 (0 when the bytes start with it); none when it is not in the first 65535
// bytes or only its FF is in the data. None for a PNG: its compressed data often holds an FF D8 by chance,
// and its metadata may carry a JPEG thumbnail, neither of which is the picture.
std::optional<size_t> find_jpeg_start(std::span<const uint8_t> bytes);

// The bytes from the JPEG start marker to the end of the file; "非 JPEG 魔数 {path}" without a marker.
std::expected<std::vector<uint8_t>, EngineError> read_jpeg_payload(const std::string& path);

// None for a camera RAW path or a file without a marker; an error only when the file cannot be read.
std::expected<std::optional<std::vector<uint8_t>>, EngineError> read_jpeg_payload_unless_raw(const std::string& path);

}  // namespace engine
