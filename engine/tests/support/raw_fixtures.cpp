/*
 * Makes the files the RAW tests work on inside a temporary folder, and reads back file bytes and
 * JPEG sizes. The folder lives as long as its ScratchDir object, so the paths handed out are of
 * use only until then. Failing to create the folder or to encode the preview throws.
 */
#include "support/raw_fixtures.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>

#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/rgb8_image.h"

namespace engine::testing {

ScratchDir::ScratchDir() {
  std::string name = (std::filesystem::temp_directory_path() / "vexilo_raw_XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer, and `name` holds the real
  // path afterwards.
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + name);
  root_ = name;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;  // a folder that cannot be removed must not end the test run
  std::filesystem::remove_all(root_, ignored);
}

std::string ScratchDir::dng(std::string_view name, const DngSpec& spec) const {
  const std::string at = path(name);
  write_dng(at, spec);
  return at;
}

std::string ScratchDir::file(std::string_view name, std::string_view content) const {
  const std::string at = path(name);
  // The temporary stream closes with this statement, so the content is written out before the
  // caller gets the path.
  std::ofstream(at, std::ios::binary) << content;
  return at;
}

std::vector<uint8_t> preview_jpeg(uint32_t width, uint32_t height) {
  Rgb8Image rgb{width, height, {}};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Red rises from left to right: a width of 5 gives 0, 63, 127, 191, 255. The max keeps a
      // width of 1 from dividing by zero.
      rgb.pixels.push_back(static_cast<uint8_t>(255 * x / std::max<uint32_t>(width - 1, 1)));
      rgb.pixels.push_back(static_cast<uint8_t>(255 * y / std::max<uint32_t>(height - 1, 1)));
      rgb.pixels.push_back(128);
    }
  }
  auto jpeg = encode_jpeg_turbo(rgb, 2, 90);
  if (!jpeg) throw std::runtime_error(jpeg.error().text());
  return with_exif_segment(*jpeg);
}

std::vector<uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

JpegSize jpeg_size(const std::vector<uint8_t>& jpeg) {
  auto decompressor = TjHandle::decompressor();
  if (!decompressor) {
    ADD_FAILURE() << decompressor.error();
    return {};
  }
  const auto header = read_jpeg_header(*decompressor, jpeg);
  if (!header) {
    ADD_FAILURE() << "not a readable JPEG: " << header.error();
    return {};
  }
  return {header->width, header->height};
}

}  // namespace engine::testing
