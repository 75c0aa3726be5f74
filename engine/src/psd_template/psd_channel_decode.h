// Decoding one stored plane of samples (a layer channel or a channel of the merged image) to 8 bits.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace engine::psd {

enum class Compression : uint16_t { Raw = 0, Rle = 1, Zip = 2, ZipPredicted = 3 };

struct PlaneShape {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t depth = 8;  // 8, 16 or 32 bits per sample
};

// Bytes of one stored row of the plane.
uint64_t row_bytes(const PlaneShape& shape);

// The PackBits rows of `row_lengths` taken one after another from `data`, each expanded to exactly
// `row_size` bytes, appended to `out`. Fails on a row that runs past its data or its size.
std::expected<void, std::string> unpack_rle_rows(std::span<const uint8_t> data, std::span<const uint32_t> row_lengths,
                                                 uint64_t row_size, std::vector<uint8_t>& out);

// Samples reduced to 8 bits: 16-bit v → round(v / 257); 32-bit floats clamped to 0…1 and scaled to 255.
std::vector<uint8_t> to_8_bit(std::vector<uint8_t> stored, uint16_t depth);

// One layer channel: compression code, then raw rows or the RLE row lengths (u16 each) and the rows.
// The plane's size is checked against the allocation limit before anything is allocated.
std::expected<std::vector<uint8_t>, std::string> decode_layer_channel(std::span<const uint8_t> data,
                                                                      const PlaneShape& shape);

// "PSD 通道数据使用了不支持的压缩方式: {name}".
std::string unsupported_compression(uint16_t code);

}  // namespace engine::psd
