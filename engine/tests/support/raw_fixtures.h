// Files for the camera RAW tests: a scratch folder, DNG files in it, preview JPEGs and JPEG inspection.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/dng_writer.h"

namespace engine::testing {

// A fresh folder under the system's temporary folder, removed with everything in it when dropped.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::string path(std::string_view name) const { return (root_ / name).string(); }
  // Writes the DNG under `name` and answers its path.
  std::string dng(std::string_view name, const DngSpec& spec) const;
  std::string file(std::string_view name, std::string_view content) const;

 private:
  std::filesystem::path root_;
};

// A gradient JPEG of the given size (4:2:0, quality 90) with a camera's EXIF segment.
std::vector<uint8_t> preview_jpeg(uint32_t width, uint32_t height);

std::vector<uint8_t> file_bytes(const std::string& path);

struct JpegSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const JpegSize&) const = default;
};
// The frame size from the JPEG header; fails the calling test when TurboJPEG cannot read it.
JpegSize jpeg_size(const std::vector<uint8_t>& jpeg);

}  // namespace engine::testing
