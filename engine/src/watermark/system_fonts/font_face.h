// A face of an installed font as the font database records it, and a query for one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class FontStyle : uint8_t { normal, italic, oblique };

// Widths are percentages of the normal width (50 ultra-condensed .. 200 ultra-expanded).
inline constexpr uint16_t kNormalFontWidth = 100;
inline constexpr uint16_t kRegularFontWeight = 400;

struct FontFace {
  std::vector<std::string> families;  // as the font names them, the preferred name first
  uint16_t weight = kRegularFontWeight;  // 100..900 scale
  FontStyle style = FontStyle::normal;
  uint16_t width = kNormalFontWidth;
  std::string path;    // the font file
  uint32_t index = 0;  // the face inside a collection file
};

struct FontQuery {
  std::string family;
  uint16_t weight = kRegularFontWeight;
  FontStyle style = FontStyle::normal;
  uint16_t width = kNormalFontWidth;
};

}  // namespace engine
