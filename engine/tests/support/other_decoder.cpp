/*
 * Hands an image file to a Python process running Pillow, parses the line it prints into a view,
 * and compares such a view's RGBA values with expected pixels. The parser reads the fields in the
 * order the script prints them, so the two must change together. A failed decode is reported
 * through gtest and returned as nullopt, while the comparison returns an AssertionResult for the
 * caller to assert on.
 */
#include "support/other_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "support/outside_command.h"

namespace engine::testing {
namespace {

// Prints "format width height mode sampling rgba-hex px..." after decoding every pixel, the hex being "-"
// unless every pixel is asked for; exits non-zero on failure.
constexpr const char* kScript =
    "import sys\n"
    "from PIL import Image, JpegImagePlugin\n"
    "im = Image.open(sys.argv[1])\n"
    "im.load()\n"
    "s = JpegImagePlugin.get_sampling(im) if im.format == 'JPEG' else -1\n"
    "rgba = im.convert('RGBA').tobytes().hex() if sys.argv[2] == 'every' else ''\n"
    "px = im.getpixel((0, 0))\n"
    "px = px if isinstance(px, tuple) else (px,)\n"
    "print(im.format, im.width, im.height, im.mode, s, rgba or '-', *px)\n";

// Two hex digits make one byte, so "ff0080" gives 255, 0, 128. The "-" gives an empty vector,
// which callers can tell from the nullopt of an odd length.
std::optional<std::vector<uint8_t>> from_hex(const std::string& hex) {
  if (hex == "-") return std::vector<uint8_t>{};
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> out(hex.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    const std::string pair = hex.substr(i * 2, 2);
    char* end = nullptr;
    out[i] = static_cast<uint8_t>(std::strtoul(pair.c_str(), &end, 16));
    // strtoul stops at the first character it cannot use, so an end short of both digits means the
    // pair was not read whole.
    if (end != pair.c_str() + 2) return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<OtherDecoderView> decode_with_other_decoder(const std::string& path, OtherDecoderPixels pixels) {
  const std::string which = pixels == OtherDecoderPixels::every_pixel ? "every" : "first";
  const OutsideRun run = run_outside_command("/usr/bin/python3 -c " + shell_quoted(kScript) + " " +
                                             shell_quoted(path) + " " + which + " 2>&1");
  if (run.exit_code != 0) {
    ADD_FAILURE() << "Pillow does not read " << path << ":\n" << run.output;
    return std::nullopt;
  }
  OtherDecoderView view;
  std::string hex;
  std::istringstream in(run.output);
  // The script prints "-" rather than nothing because >> skips blanks: an empty hex field would
  // make the first pixel value be taken for the hex.
  if (!(in >> view.format >> view.width >> view.height >> view.mode >> view.jpeg_sampling >> hex)) {
    ADD_FAILURE() << "Pillow's reading of " << path << " is not understood:\n" << run.output;
    return std::nullopt;
  }
  auto rgba = from_hex(hex);
  // A 2x3 image must give 2 * 3 * 4 = 24 bytes. The width is widened to size_t first so that the
  // product is not computed in 32 bits.
  if (!rgba || (pixels == OtherDecoderPixels::every_pixel && rgba->size() != size_t{view.width} * view.height * 4)) {
    ADD_FAILURE() << "Pillow's pixels of " << path << " do not fill " << view.width << "x" << view.height;
    return std::nullopt;
  }
  view.rgba = std::move(*rgba);
  for (int value = 0; in >> value;) view.first_pixel.push_back(value);
  return view;
}

::testing::AssertionResult pixels_within(const OtherDecoderView& seen, std::span<const uint8_t> expected,
                                         int channels, PixelBound bound) {
  const size_t pixels = size_t{seen.width} * seen.height;
  // A view decoded with first_only has an empty rgba and fails here. An image without pixels also
  // stops here, before the division for the mean.
  if (pixels == 0 || seen.rgba.size() != pixels * 4 || expected.size() != pixels * channels) {
    return ::testing::AssertionFailure() << "Pillow saw " << seen.width << "x" << seen.height << " with "
                                         << seen.rgba.size() << " RGBA values; expected " << expected.size()
                                         << " values of " << channels << " a pixel";
  }
  size_t off = 0, worst_at = 0;
  int worst = -1;
  double total = 0;
  for (size_t p = 0; p < pixels; ++p) {
    int difference = 0;
    for (int c = 0; c < channels; ++c) {
      const int d = std::abs(int{seen.rgba[p * 4 + c]} - int{expected[p * channels + c]});
      total += d;
      difference = std::max(difference, d);
    }
    // A pixel counts once, by its worst channel: differences of 2, 7 and 1 against a `most` of 6
    // make one pixel off and add 10 to the total.
    if (difference > bound.most) ++off;
    if (difference > worst) {
      worst = difference;
      worst_at = p;
    }
  }
  const double mean = total / static_cast<double>(pixels * channels);
  // Both bounds must hold: with {6, 1.0}, a picture that is 3 levels off everywhere has no pixel
  // off but fails on its mean.
  if (off == 0 && mean <= bound.mean) return ::testing::AssertionSuccess();
  const uint32_t x = static_cast<uint32_t>(worst_at % seen.width), y = static_cast<uint32_t>(worst_at / seen.width);
  auto failure = ::testing::AssertionFailure();
  failure << "the mean difference is " << mean << " (at most " << bound.mean << "); " << off << " of " << pixels
          << " pixels are more than " << bound.most << " levels off; the worst, " << worst << " at (" << x << ", "
          << y << "), is seen as";
  for (int c = 0; c < channels; ++c) failure << " " << int{seen.rgba[worst_at * 4 + c]};
  failure << " and expected as";
  for (int c = 0; c < channels; ++c) failure << " " << int{expected[worst_at * channels + c]};
  return failure;
}

}  // namespace engine::testing
