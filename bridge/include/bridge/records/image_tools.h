// Image tool records: sizes, region crops, compression, PDF and jigsaw exports, PSD templates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bridge/codec.h"

namespace bridge {

// An image's size in pixels as it is displayed.
struct ImageDimensions {
  uint32_t width = 0;
  uint32_t height = 0;

  static auto fields(auto& self) { return std::tie(self.width, self.height); }
  bool operator==(const ImageDimensions&) const = default;
};

// What a region crop wrote: the source region the JPEG shows (source pixels) and the JPEG's size.
struct GprCropRegionJpegResult {
  double crop_x = 0;
  double crop_y = 0;
  double crop_width = 0;
  double crop_height = 0;
  uint32_t jpeg_width = 0;
  uint32_t jpeg_height = 0;

  static auto fields(auto& self) {
    return std::tie(self.crop_x, self.crop_y, self.crop_width, self.crop_height, self.jpeg_width, self.jpeg_height);
  }
  bool operator==(const GprCropRegionJpegResult&) const = default;
};

// The outcome of compressing one image; a failure is a result with `success` false and the reason in `message`.
struct BatchCompressResult {
  bool success = false;
  bool target_met = false;
  std::string input_path;
  std::optional<std::string> output_path;
  std::string message;
  uint64_t input_bytes = 0;
  uint64_t output_bytes = 0;
  uint32_t width = 0;
  uint32_t height = 0;

  static auto fields(auto& self) {
    return std::tie(self.success, self.target_met, self.input_path, self.output_path, self.message, self.input_bytes,
                    self.output_bytes, self.width, self.height);
  }
  bool operator==(const BatchCompressResult&) const = default;
};

// One photo slot of a PSD jigsaw template: its rectangle on the canvas, its mask and what covers it.
struct PsdTemplateSlot {
  uint32_t index = 0;
  std::string name;  // the slot layer's name
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
  std::vector<uint8_t> mask_png;
  // The template's layers above the slot inside its rectangle, drawn over the photo; empty when none paint there.
  std::vector<uint8_t> cover_png;

  static auto fields(auto& self) {
    return std::tie(self.index, self.name, self.left, self.top, self.width, self.height, self.mask_png,
                    self.cover_png);
  }
  bool operator==(const PsdTemplateSlot&) const = default;
};

// A PSD jigsaw template: canvas size, photo slots and preview image.
struct PsdTemplateParseResult {
  uint32_t canvas_width = 0;
  uint32_t canvas_height = 0;
  std::vector<PsdTemplateSlot> slots;
  std::vector<uint8_t> preview_png;

  static auto fields(auto& self) {
    return std::tie(self.canvas_width, self.canvas_height, self.slots, self.preview_png);
  }
  bool operator==(const PsdTemplateParseResult&) const = default;
};

// One photo placed into a PSD template slot, with its mirroring and its pan offset in output pixels.
struct PsdJigsawPhotoItem {
  std::string path;
  bool flip_horizontal = false;
  bool flip_vertical = false;
  float offset_x = 0;
  float offset_y = 0;

  static auto fields(auto& self) {
    return std::tie(self.path, self.flip_horizontal, self.flip_vertical, self.offset_x, self.offset_y);
  }
  bool operator==(const PsdJigsawPhotoItem&) const = default;
};

// One image of a long jigsaw, with its mirroring and its size when already known.
struct LongJigsawExportItem {
  std::string path;
  bool flip_horizontal = false;
  bool flip_vertical = false;
  std::optional<uint32_t> width;
  std::optional<uint32_t> height;

  static auto fields(auto& self) {
    return std::tie(self.path, self.flip_horizontal, self.flip_vertical, self.width, self.height);
  }
  bool operator==(const LongJigsawExportItem&) const = default;
};

// Page settings of an images-to-PDF export, each a choice by number.
struct ImageToPdfParams {
  uint32_t paper = 0;        // 0 A4, 1 A3, 2 the image's size
  uint32_t orientation = 0;  // 0 portrait, 1 landscape
  uint32_t margin = 0;       // 0 wide, 1 narrow, 2 none
  uint32_t export_mode = 0;  // 0 one merged PDF, 1 one PDF per image

  static auto fields(auto& self) { return std::tie(self.paper, self.orientation, self.margin, self.export_mode); }
  bool operator==(const ImageToPdfParams&) const = default;
};

}  // namespace bridge
