/*
 * Gives each layout the text of its enumerator; a value outside the enumeration, such as one made
 * by a cast, yields "?" instead of running off the end.
 */
#include "image/pixel_layout.h"

namespace engine {

std::string_view layout_name(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::L8: return "L8";
    case PixelLayout::LA8: return "LA8";
    case PixelLayout::RGB8: return "RGB8";
    case PixelLayout::RGBA8: return "RGBA8";
    case PixelLayout::L16: return "L16";
    case PixelLayout::LA16: return "LA16";
    case PixelLayout::RGB16: return "RGB16";
    case PixelLayout::RGBA16: return "RGBA16";
    case PixelLayout::RGB32F: return "RGB32F";
    case PixelLayout::RGBA32F: return "RGBA32F";
  }
  return "?";
}

}  // namespace engine
