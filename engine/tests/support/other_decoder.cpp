#include "support/other_decoder.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/outside_command.h"

namespace engine::testing {
namespace {

// Prints "format width height mode sampling px..." after decoding every pixel; exits non-zero on failure.
constexpr const char* kScript =
    "import sys\n"
    "from PIL import Image, JpegImagePlugin\n"
    "im = Image.open(sys.argv[1])\n"
    "im.load()\n"
    "s = JpegImagePlugin.get_sampling(im) if im.format == 'JPEG' else -1\n"
    "px = im.getpixel((0, 0))\n"
    "px = px if isinstance(px, tuple) else (px,)\n"
    "print(im.format, im.width, im.height, im.mode, s, *px)\n";

}  // namespace

std::optional<OtherDecoderView> decode_with_other_decoder(const std::string& path) {
  const OutsideRun run =
      run_outside_command("/usr/bin/python3 -c " + shell_quoted(kScript) + " " + shell_quoted(path) + " 2>&1");
  if (run.exit_code != 0) {
    ADD_FAILURE() << "Pillow does not read " << path << ":\n" << run.output;
    return std::nullopt;
  }
  OtherDecoderView view;
  std::istringstream in(run.output);
  if (!(in >> view.format >> view.width >> view.height >> view.mode >> view.jpeg_sampling)) return std::nullopt;
  for (int value = 0; in >> value;) view.first_pixel.push_back(value);
  return view;
}

}  // namespace engine::testing
