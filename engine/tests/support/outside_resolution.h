// A written file's print resolution as outside programs read it: ImageMagick's identify ("%x %y %U") and
// Pillow's info['dpi'], so the tests see what a print shop's tools see rather than our own parser's reading.
#pragma once

#include <string>

namespace engine::testing {

// "identify 300.00 300.00 PixelsPerInch, Pillow 300.00 300.00", values to two decimals; Pillow's part is
// "Pillow none" without a dpi. A program that fails gives its output instead of its part.
std::string resolution_seen_outside(const std::string& path);

}  // namespace engine::testing
