/*
 * Reads a file's layers with psd-tools or with ImageMagick and brings both results into the same
 * layer structure. Either tool leaves raw pixel files in the scratch folder, which are then
 * matched by number with the layer boxes: the script writes those to box files, while for
 * ImageMagick they come from a separate identify listing. A tool that exits with an error yields
 * its output as the error.
 */
#include "support/psd_outside_layers.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "support/outside_command.h"

namespace engine::testing {
namespace {

// Prints the tree and leaves, for the n-th pixel layer, n.rgba (its pixels), n.box ("visible left top right
// bottom", then the mask's box when it has one) and n.mask.
constexpr const char* kPsdToolsDumpScript = R"(import os
import sys
from psd_tools import PSDImage

out = sys.argv[2]
count = 0

def dump(layer):
    global count
    box = [int(layer.visible)] + list(layer.bbox)
    image = layer.topil()
    with open(os.path.join(out, "%d.rgba" % count), "wb") as f:
        f.write(image.convert("RGBA").tobytes() if image is not None else b"")
    if layer.has_mask():
        box += list(layer.mask.bbox)
        with open(os.path.join(out, "%d.mask" % count), "wb") as f:
            f.write(layer.mask.topil().convert("L").tobytes())
    with open(os.path.join(out, "%d.box" % count), "w") as f:
        f.write(" ".join(str(v) for v in box))
    count += 1

def show(layer, depth):
    text = ("[%s]" if layer.is_group() else "%s") % layer.name
    if not layer.visible:
        text += " hidden"
    if not layer.is_group() and layer.has_mask():
        text += " mask"
    print("  " * depth + text)
    if layer.is_group():
        for child in layer:
            show(child, depth + 1)
    else:
        dump(layer)

for layer in PSDImage.open(sys.argv[1]):
    show(layer, 0)
)";

// A file that cannot be opened reads as empty, the same as the empty rgba file the script writes
// for a layer without an image.
std::vector<uint8_t> file_contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The box file "1 10 20 110 70" means a visible layer at (10, 20), 100 wide and 50 high. Four more
// numbers follow when the layer has a mask.
std::expected<OutsideLayer, std::string> psd_tools_layer(const std::filesystem::path& scratch, size_t n) {
  std::ifstream box_file(scratch / fmt::format("{}.box", n));
  int visible = 0;
  int32_t right = 0, bottom = 0;
  OutsideLayer layer;
  if (!(box_file >> visible >> layer.left >> layer.top >> right >> bottom)) {
    return std::unexpected(fmt::format("layer {}: no box", n));
  }
  layer.visible = visible != 0;
  // Clamped at 0, since a negative extent would turn into a huge unsigned width.
  layer.width = static_cast<uint32_t>(std::max(right - layer.left, 0));
  layer.height = static_cast<uint32_t>(std::max(bottom - layer.top, 0));
  layer.rgba = file_contents(scratch / fmt::format("{}.rgba", n));
  int32_t mask_box[4];
  // Without a mask the numbers have run out, the read fails, and user_mask stays unset.
  if (box_file >> mask_box[0] >> mask_box[1] >> mask_box[2] >> mask_box[3]) {
    // user_mask carries no box of its own and is read with the layer's width and height, so a mask
    // with another box would be misplaced without notice.
    if (mask_box[0] != layer.left || mask_box[1] != layer.top || mask_box[2] != right || mask_box[3] != bottom) {
      return std::unexpected(fmt::format("layer {}: the mask's box {} {} {} {} is not the layer's", n, mask_box[0],
                                         mask_box[1], mask_box[2], mask_box[3]));
    }
    layer.user_mask = file_contents(scratch / fmt::format("{}.mask", n));
  }
  return layer;
}

}  // namespace

std::expected<PsdToolsReading, std::string> read_psd_with_psd_tools(const std::filesystem::path& psd,
                                                                    const std::filesystem::path& scratch) {
  std::filesystem::create_directories(scratch);
  const auto script = scratch / "dump_layers.py";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before python3 opens it.
  std::ofstream(script) << kPsdToolsDumpScript;
  const OutsideRun run = run_outside_command(fmt::format("/usr/bin/python3 {} {} {} 2>&1",
                                                         shell_quoted(script.string()), shell_quoted(psd.string()),
                                                         shell_quoted(scratch.string())));
  if (run.exit_code != 0)
    return std::unexpected(fmt::format("psd-tools exited with {}: {}", run.exit_code, run.output));
  PsdToolsReading reading{run.output, {}};
  // The script numbers pixel layers from 0 without gaps, so the first missing box ends the list.
  // The scratch folder must hold no boxes from an earlier run, as a longer old list would add
  // layers to this one.
  for (size_t n = 0; std::filesystem::exists(scratch / fmt::format("{}.box", n)); ++n) {
    auto layer = psd_tools_layer(scratch, n);
    if (!layer) return std::unexpected(layer.error());
    reading.pixel_layers.push_back(std::move(*layer));
  }
  return reading;
}

std::expected<std::vector<OutsideLayer>, std::string> read_with_imagemagick(const std::filesystem::path& image_file,
                                                                            const std::filesystem::path& scratch) {
  std::filesystem::create_directories(scratch);
  const std::string file = shell_quoted(image_file.string());
  // With +adjoin each image goes to its own file, %d being its number, and the 8-bit depth makes
  // every pixel four bytes.
  const OutsideRun render = run_outside_command(fmt::format(
      "convert {} +adjoin -depth 8 {} 2>&1", file, shell_quoted("rgba:" + (scratch / "im_%d.rgba").string())));
  if (render.exit_code != 0)
    return std::unexpected(fmt::format("convert exited with {}: {}", render.exit_code, render.output));
  // The doubled backslash leaves \n for identify to expand, which puts each image on its own line.
  const OutsideRun listing = run_outside_command(fmt::format("identify -format '%w %h %X %Y\\n' {} 2>&1", file));
  if (listing.exit_code != 0) {
    return std::unexpected(fmt::format("identify exited with {}: {}", listing.exit_code, listing.output));
  }
  std::vector<OutsideLayer> images;
  std::istringstream lines(listing.output);
  std::string x, y;
  OutsideLayer image;
  while (lines >> image.width >> image.height >> x >> y) {
    // The offsets come with a sign, which stoi accepts: "+12" becomes 12.
    image.left = std::stoi(x);
    image.top = std::stoi(y);
    // The count of images so far is the number of the current one, so the first line of the
    // listing goes with im_0.rgba.
    image.rgba = file_contents(scratch / fmt::format("im_{}.rgba", images.size()));
    images.push_back(image);
  }
  if (images.empty()) return std::unexpected("identify listed no image: " + listing.output);
  return images;
}

}  // namespace engine::testing
