// A layered PSD file (version 1, RGB, 8 bits per channel) assembled in memory: layers, groups, user masks
// and the flattened composite, every channel RLE-compressed.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ogp_psd {

inline constexpr uint32_t kPsdMaxSide = 30000;

// Layer sections: a pixel layer, the record opening a group (its folder), the divider closing one.
inline constexpr uint8_t kPsdSectionLayer = 0;
inline constexpr uint8_t kPsdSectionFolder = 1;
inline constexpr uint8_t kPsdSectionDivider = 2;

struct PsdLayerInput {
  std::string name;                             // UTF-8
  std::vector<uint8_t> rgba;                    // width × height × 4
  std::optional<std::vector<uint8_t>> user_mask;  // width × height grey levels
  int32_t left = 0;
  int32_t top = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool visible = true;
  uint8_t section = kPsdSectionLayer;
  uint8_t opacity = 255;
};

// A layer with its channels encoded: ids −1 (alpha), 0, 1, 2 and −2 (user mask) when it has one.
struct PsdLayerRecord {
  std::string name;
  int32_t left = 0;
  int32_t top = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<int16_t> channel_ids;
  std::vector<std::vector<uint8_t>> channel_data;  // compression 1, row counts, PackBits rows
  bool visible = true;
  uint8_t section = kPsdSectionLayer;
  uint8_t opacity = 255;
};

// Layers bottom first; a group is its divider, its layers, then its folder. `composite_rgb` holds
// width × height × 3 bytes. Errors are the texts of the checks, in order: canvas size, layer count,
// each layer's sizes and 16-bit row counts, the composite's length.
std::expected<std::vector<uint8_t>, std::string> build_layered_psd(uint32_t canvas_width, uint32_t canvas_height,
                                                                   std::span<const PsdLayerInput> layers,
                                                                   std::span<const uint8_t> composite_rgb);

// The file from prepared records, which it does not check. Error: "合并图 RGB 长度错误".
std::expected<std::vector<uint8_t>, std::string> write_layered_psd(uint32_t canvas_width, uint32_t canvas_height,
                                                                   std::span<const PsdLayerRecord> records,
                                                                   std::span<const uint8_t> composite_rgb);

// "8BIM", the key, the data's length padded to a multiple of 4, the data and the zero padding.
void write_additional_info_block(std::vector<uint8_t>& out, const std::array<char, 4>& key,
                                 std::span<const uint8_t> data);

// One channel plane as stored: u16 1, height u16 row byte counts, the PackBits rows. None when a packed
// row exceeds 65535 bytes.
std::optional<std::vector<uint8_t>> encode_psd_channel(std::span<const uint8_t> plane, uint32_t width,
                                                       uint32_t height);

}  // namespace ogp_psd
