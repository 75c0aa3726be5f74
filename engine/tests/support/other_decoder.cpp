#include "support/other_decoder.h"

#include <cstdio>
#include <memory>
#include <sstream>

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

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

std::optional<OtherDecoderView> decode_with_other_decoder(const std::string& path) {
  const std::string command = "/usr/bin/python3 -c " + quoted(kScript) + " " + quoted(path) + " 2>/dev/null";
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return std::nullopt;
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) output += buffer;
  OtherDecoderView view;
  std::istringstream in(output);
  if (!(in >> view.format >> view.width >> view.height >> view.mode >> view.jpeg_sampling)) return std::nullopt;
  for (int value = 0; in >> value;) view.first_pixel.push_back(value);
  return view;
}

}  // namespace engine::testing
