/*
 * Prepares watermark settings for drawing, keeping "nothing to draw" (an empty optional) apart
 * from a font that fails to load (an error).
 */
#include "watermark/watermark_inputs.h"

#include <sys/stat.h>

#include <algorithm>

#include "runtime/unicode_whitespace.h"
#include "watermark/text_line.h"
#include "watermark/watermark_font.h"

namespace engine {

float opacity_from_percent(int32_t percent) {
  // 150 gives 1.0 and -5 gives 0.0, so a caller can test the result against 0 directly.
  return static_cast<float>(std::min(100, std::max(0, percent))) / 100.0f;
}

std::expected<std::optional<RgbaRaster>, std::string> render_watermark_text(const std::optional<std::string>& text,
                                                                            float px, uint32_t argb,
                                                                            FontFinder find_font) {
  // A missing text counts as an empty one. The font is looked up only once there is something to
  // draw.
  const std::string_view trimmed = text ? trim_unicode_whitespace(*text) : std::string_view();
  if (trimmed.empty()) return std::nullopt;
  auto bytes = find_font();
  if (!bytes) return std::nullopt;
  auto font = WatermarkFont::load(std::move(*bytes));
  if (!font) return std::unexpected(std::move(font.error()));
  return render_text_line(*font, trimmed, px, text_colour_from_argb(argb));
}

bool picture_file_present(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

}  // namespace engine
