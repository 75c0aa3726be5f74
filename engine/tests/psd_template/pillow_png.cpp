/*
 * Has Pillow decode an image in a separate Python process and turns the one line it prints back
 * into a PillowImage. Pixels travel as hex text, which from_hex unpacks. A non-zero exit also
 * records a test failure with the process output.
 */
#include "psd_template/pillow_png.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/outside_command.h"

namespace engine::testing {
namespace {

// Prints "format mode width height hex-of-rgba".
constexpr const char* kScript =
    "import sys\n"
    "from PIL import Image\n"
    "im = Image.open(sys.argv[1])\n"
    "im.load()\n"
    "print(im.format, im.mode, im.width, im.height, im.convert('RGBA').tobytes().hex() or '-')\n";

// A lone "-" stands for no pixels, since stream extraction would find no word in an empty field.
// An odd digit count gives none.
std::optional<std::vector<uint8_t>> from_hex(const std::string& hex) {
  if (hex == "-") return std::vector<uint8_t>{};
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  for (size_t i = 0; i < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

}  // namespace

std::optional<PillowImage> read_with_pillow(const std::string& path) {
  const OutsideRun run =
      run_outside_command("/usr/bin/python3 -c " + shell_quoted(kScript) + " " + shell_quoted(path) + " 2>&1");
  if (run.exit_code != 0) {
    ADD_FAILURE() << "Pillow does not read " << path << ":\n" << run.output;
    return std::nullopt;
  }
  PillowImage image;
  std::string hex;
  std::istringstream in(run.output);
  if (!(in >> image.format >> image.mode >> image.width >> image.height >> hex)) return std::nullopt;
  auto rgba = from_hex(hex);
  if (!rgba) return std::nullopt;
  image.rgba = std::move(*rgba);
  return image;
}

}  // namespace engine::testing
