// What the portrait matting tests share: the contract models (white reads opaque, black transparent),
// test photos drawing the "person" as a bright rectangle on a dark field, memory figures given as values,
// and Pillow's reading of a written file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "image/rgb8_image.h"
#include "models/model_runtime_fixture.h"
#include "portrait_matting/matting_memory.h"
#include "portrait_matting/rgba_cutout.h"

namespace engine::testing {

inline constexpr uint64_t kMiB = uint64_t{1} << 20;
inline constexpr uint64_t kMattingGiB = uint64_t{1} << 30;

// The drawn person: a bright rectangle from (left, top), of width × height, on a dark field.
struct DrawnShape {
  uint32_t left = 0, top = 0, width = 0, height = 0;
  bool contains(uint32_t x, uint32_t y) const { return x >= left && x < left + width && y >= top && y < top + height; }
};

// A photo with a white shape (250) on a black field (5).
Rgb8Image shape_photo(uint32_t width, uint32_t height, const DrawnShape& shape);
// The photo written as PNG at `path`; returns the path.
std::string write_png_photo(const std::filesystem::path& path, const Rgb8Image& photo);

// The relative path under the generated folder, loaded as portrait_matting.
void load_matting_model(std::string_view relative = "birefnet_portrait/birefnet_portrait_fp16.onnx");

// Fixed figures: `available` now, `total` physical.
MattingMemory fixed_memory(uint64_t available, uint64_t total, bool gpu_on = false);
// Plenty for any test photo.
MattingMemory ample_memory();

// A straight RGBA cut-out of the shape: opaque colour inside, transparent outside.
Rgba8Image shape_cutout(uint32_t width, uint32_t height, const DrawnShape& shape);

// What Pillow reads of an image file: "FORMAT MODE WIDTH HEIGHT DPI_X DPI_Y" (DPI 0 when absent).
std::string pillow_summary(const std::string& path);

}  // namespace engine::testing
