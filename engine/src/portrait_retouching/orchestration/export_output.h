// Where and how a retouched photo is written: the format from the output name, a camera RAW name turned
// into a JPEG name, never the input file itself, and a write that replaces the target only when complete.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "image/print_resolution.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

struct ExportTarget {
  std::string path;
  bool png = false;
};

// PNG for a ".png" name in any case, else JPEG; a camera RAW name gets the extension "jpg" (logged).
ExportTarget export_target(const std::string& output_path);

// The path itself, or, when it names the input file (same path, or the same file through another name),
// the first free "{stem}_2{ext}", "{stem}_3{ext}", … beside it.
std::string path_sparing_input(const std::string& path, const std::string& input_path);

// 1 for 0, at most 100.
int export_jpeg_quality(uint32_t quality);

// Encodes and writes beside the target, then renames over it; a failure leaves an earlier file as it was.
// A resolution goes into the JPEG's JFIF density or the PNG's pHYs chunk; without one the JPEG states an
// aspect ratio of 1 and the PNG no resolution.
std::expected<void, EngineError> write_export(const Rgb8Image& image, const ExportTarget& target, uint32_t quality,
                                              const std::optional<PrintResolution>& resolution = {});

}  // namespace engine
