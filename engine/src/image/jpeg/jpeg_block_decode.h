// Decoding one MCU-aligned block of a JPEG: the block is cut from the compressed data by TurboJPEG's
// lossless crop and only that small JPEG is decoded, in stored orientation and without colour management.
// Also the file read that region decodes start from.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/jpeg/jpeg_turbo_core.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// A file's bytes from its JPEG start marker, for a region decode.
struct RegionPayload {
  std::vector<uint8_t> jpeg;
  // Whether the file itself starts with the marker. A marker found further in may be chance bytes inside
  // another format (compressed PNG data holds FF D8 often), so an unreadable header there means "not a
  // JPEG" rather than a broken JPEG.
  bool at_file_start = false;
};

// None for a camera RAW name or a file without a marker in its first 65535 bytes; an error only when the
// file cannot be read.
std::expected<std::optional<RegionPayload>, EngineError> read_region_payload(const std::string& path);

enum class BlockDecodeStep {
  create_transformer,  // TurboJPEG's text
  crop,                // the lossless crop failed (TurboJPEG's text)
  open_block,          // no decompressor, or the cropped header does not read (TurboJPEG's text)
  decode,              // the cropped JPEG does not decode (TurboJPEG's text)
  buffer,              // the decoded size does not fit a buffer
};

struct BlockDecodeFailure {
  BlockDecodeStep step;
  std::string text;
};

// The block of the JPEG whose header is `whole` at the scaling factor 1/denominator: ceil(width / d) ×
// ceil(height / d) pixels. At 1/8 a block inside the picture is cut from the whole picture decoded at 1/8,
// which gives the same pixels at less cost; otherwise it is cut by the lossless crop and decoded.
std::expected<Rgb8Image, BlockDecodeFailure> decode_jpeg_block(std::span<const uint8_t> jpeg, const JpegHeader& whole,
                                                               StoredRect block, uint32_t denominator);

// Always through the lossless crop.
std::expected<Rgb8Image, BlockDecodeFailure> decode_jpeg_block_by_crop(std::span<const uint8_t> jpeg, StoredRect block,
                                                                       uint32_t denominator);

// The caller's wording of the crop, decode and buffer failures; the others keep TurboJPEG's text.
struct BlockDecodeTexts {
  const char* crop_failed;      // one placeholder: TurboJPEG's text
  const char* decode_failed;    // one placeholder: TurboJPEG's text
  const char* buffer_mismatch;  // no placeholder
};

EngineError block_decode_error(const BlockDecodeFailure& failure, const BlockDecodeTexts& texts);

}  // namespace engine
