/*
 * Picks a font by asking the database for one family after another and loading the first match's
 * file into memory. find_cjk_font builds a new database on each call, so every call pays for a
 * scan.
 */
#include "common/pick_watermark/cjk_font.h"

#include "common/logging.h"
#include "common/pick_watermark/pick_watermark_log.h"
#include "common/system_fonts/fontconfig_scan.h"

namespace engine {

std::optional<std::vector<uint8_t>> find_font_of_families(const FontDatabase& database,
                                                           std::span<const std::string_view> families) {
  for (std::string_view family : families) {
    const FontFace* face = database.best_match(FontQuery{std::string(family)});
    if (face == nullptr) continue;
    // A face whose file does not read leaves the search open for the next family.
    if (auto bytes = read_face_file(*face)) return bytes;
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> find_cjk_font() {
  const FontDatabase database(scan_installed_fonts());
  auto bytes = find_font_of_families(database, kWatermarkFontFamilies);
  if (!bytes) log_warn(kPickWatermarkLogModule, "[pick_watermark] 未找到系统中文字体，文字水印跳过");
  return bytes;
}

}  // namespace engine
