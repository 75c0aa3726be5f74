// What the PSD reader makes of a file: the header, the layers top-most first and where the stored merged
// image lies. Pixel data stays as spans into the file's bytes and is decoded only when asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::psd {

enum class ColorMode : uint16_t { Bitmap = 0, Grayscale = 1, Indexed = 2, Rgb = 3, Cmyk = 4 };

struct PsdHeader {
  uint16_t channels = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t depth = 0;
  ColorMode color_mode = ColorMode::Rgb;
};

// Signed canvas coordinates; right and bottom lie one past the last column and row.
struct PsdRect {
  int32_t top = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;

  int64_t width() const { return int64_t{right} - left; }
  int64_t height() const { return int64_t{bottom} - top; }
  bool empty() const { return width() <= 0 || height() <= 0; }
};

// Channel ids of the format: 0, 1, 2 colour, -1 transparency, -2 the layer's user mask.
inline constexpr int16_t kTransparencyChannel = -1;
inline constexpr int16_t kUserMaskChannel = -2;

struct PsdChannel {
  int16_t id = 0;
  // The channel's stored data: compression code (u16) and the samples.
  std::span<const uint8_t> data;
};

struct PsdLayerMask {
  PsdRect rect;
  uint8_t default_color = 0;
  bool disabled = false;
};

struct PsdLayer {
  std::string name;  // UTF-8; the Unicode name when the file stores one
  PsdRect bounds;
  uint8_t opacity = 255;
  bool clipping_base = true;  // the record's clipping byte is 0
  bool hidden = false;
  std::optional<PsdLayerMask> mask;
  std::vector<PsdChannel> channels;
};

struct PsdDocument {
  PsdHeader header;
  std::vector<PsdLayer> layers;  // index 0 is the top of the stack; no group folders or their end markers
  // The image data section: compression code (u16) and the planar channels of the merged image.
  std::span<const uint8_t> merged_data;
  // The file marks its first extra channel as the merged image's transparency (a negative layer count).
  bool merged_has_transparency = false;
};

}  // namespace engine::psd
