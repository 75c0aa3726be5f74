// The layers of a written PSD as psd-tools and ImageMagick read them, each layer with its box and its own
// pixels, for comparing with the layers the file was written from.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine::testing {

struct OutsideLayer {
  bool visible = true;
  int32_t left = 0;
  int32_t top = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;                      // width × height × 4, the mask not applied
  std::optional<std::vector<uint8_t>> user_mask;  // width × height, over the layer's own box
};

struct PsdToolsReading {
  // One line per layer, bottom first, groups in brackets with their layers indented below them, " hidden"
  // and " mask" after the name where they apply.
  std::string tree;
  std::vector<OutsideLayer> pixel_layers;  // in the tree's order, groups left out
};

// Runs Debian's python3 with psd-tools over the file, leaving its pixel dumps in `scratch`. The error holds
// the script's output, a missing module's traceback among them.
std::expected<PsdToolsReading, std::string> read_psd_with_psd_tools(const std::filesystem::path& psd,
                                                                    const std::filesystem::path& scratch);

// ImageMagick's images of the file as 8-bit RGBA, leaving them in `scratch`: for a PSD the composite first,
// then one per layer record as it lists them, with the user mask already multiplied into the alpha; for a
// JPEG or PNG its one image. The error holds the tool's output, a missing program's message among them.
std::expected<std::vector<OutsideLayer>, std::string> read_with_imagemagick(const std::filesystem::path& image_file,
                                                                            const std::filesystem::path& scratch);

}  // namespace engine::testing
