// Writes small PSD files for the tests: RGB layers with raw or RLE channels, user masks, clipping, hidden
// layers, group markers, Unicode names, and a merged image stored raw or RLE at 8 or 16 bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::testing {

using Bytes = std::vector<uint8_t>;

enum class StoredAs : uint16_t { Raw = 0, Rle = 1, Zip = 2 };

struct TestRect {
  int32_t top = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
  uint32_t width() const { return static_cast<uint32_t>(right - left); }
  uint32_t height() const { return static_cast<uint32_t>(bottom - top); }
};

struct TestMask {
  TestRect rect;
  uint8_t default_color = 0;
  bool disabled = false;
  std::vector<uint8_t> values;  // rect width × height
};

struct TestLayer {
  std::string name;                         // written as the record's Pascal name, bytes as given
  std::optional<std::string> unicode_name;  // UTF-8, written as a "luni" block
  TestRect bounds;
  std::vector<uint8_t> rgba;  // bounds width × height × 4
  uint8_t opacity = 255;
  bool clipped = false;  // clipped to the layer below
  bool hidden = false;
  bool with_transparency = true;
  StoredAs stored_as = StoredAs::Rle;
  std::optional<uint32_t> section_divider;  // "lsct" type: 1, 2 folders, 3 end marker
  std::optional<TestMask> mask;
};

struct TestPsd {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t version = 1;
  uint16_t depth = 8;                // 8 or 16
  std::vector<TestLayer> layers;     // top-most first
  std::vector<uint8_t> merged_rgba;  // width × height × 4
  bool merged_transparency = true;   // a fourth channel, marked by a negative layer count
  StoredAs merged_stored_as = StoredAs::Rle;
  // Layers in an "Lr16" tagged block after an empty layer info, as deep files keep them.
  bool layers_in_tagged_block = false;
};

Bytes write_psd(const TestPsd& psd);

// PackBits, as the format's RLE rows use it.
Bytes pack_bits(const std::vector<uint8_t>& row);

// A layer over `bounds` of one colour whose alpha is 255 inside the circle of the given centre and radius
// (canvas coordinates, pixel centres tested) and 0 outside.
TestLayer circle_layer(std::string name, TestRect bounds, double cx, double cy, double radius, uint8_t r, uint8_t g,
                       uint8_t b);
// A layer of one colour and alpha over all of `bounds`.
TestLayer solid_layer(std::string name, TestRect bounds, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
// An RGBA image of one colour.
std::vector<uint8_t> solid_rgba(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

}  // namespace engine::testing
