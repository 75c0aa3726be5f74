// What the super resolution tests share: the contract models (nearest-neighbour enlargement, so a correct
// pipeline gives the pixel replication of its input), loading them, and comparing pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/rgb8_image.h"
#include "models/model_runtime_fixture.h"

namespace engine::testing {

inline constexpr uint64_t kGiB = uint64_t{1} << 30;

// Each pixel repeated scale × scale times.
Rgb8Image pixel_replication(const Rgb8Image& image, uint32_t scale);

// Equal sizes and no channel further apart than `tolerance`; the failure names the first pixel off.
::testing::AssertionResult same_picture(const Rgb8Image& seen, const Rgb8Image& expected, int tolerance);

// A picture with every neighbour different, so a shifted, scrambled or seamed enlargement shows.
Rgb8Image varied_rgb8(uint32_t width, uint32_t height);

// Writes the bytes to the path and returns it.
std::string write_test_file(const std::filesystem::path& path, std::span<const uint8_t> bytes);
// The file's bytes; none when it cannot be read.
std::vector<uint8_t> read_test_file(const std::string& path);

// The generated model under the relative path, loaded as super_resolution with `relative_key`.
void load_super_resolution_model(std::string_view model_file, std::string_view relative_key);
void load_x2_model();
void load_x4_model();

}  // namespace engine::testing
