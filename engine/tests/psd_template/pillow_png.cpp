#include "psd_template/pillow_png.h"

#include <cstdio>
#include <memory>
#include <sstream>

namespace engine::testing {
namespace {

// Prints "format mode width height hex-of-rgba".
constexpr const char* kScript =
    "import sys\n"
    "from PIL import Image\n"
    "im = Image.open(sys.argv[1])\n"
    "im.load()\n"
    "print(im.format, im.mode, im.width, im.height, im.convert('RGBA').tobytes().hex() or '-')\n";

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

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
  const std::string command = "/usr/bin/python3 -c " + quoted(kScript) + " " + quoted(path) + " 2>/dev/null";
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return std::nullopt;
  std::string output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) output += buffer;
  PillowImage image;
  std::string hex;
  std::istringstream in(output);
  if (!(in >> image.format >> image.mode >> image.width >> image.height >> hex)) return std::nullopt;
  auto rgba = from_hex(hex);
  if (!rgba) return std::nullopt;
  image.rgba = std::move(*rgba);
  return image;
}

}  // namespace engine::testing
