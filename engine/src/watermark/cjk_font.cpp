/*
 * Finds the font file for watermark text by asking a font database for one preferred family after
 * another until a face's file can be read.
 */
#include "watermark/cjk_font.h"

#include "runtime/logging.h"
#include "watermark/pick_watermark_log.h"
#include "watermark/system_fonts/fontconfig_scan.h"

namespace engine {

std::optional<std::vector<uint8_t>> find_cjk_font_in(const FontDatabase& database) {
  for (std::string_view family : kWatermarkFontFamilies) {
    const FontFace* face = database.best_match(FontQuery{std::string(family)});
    if (face == nullptr) continue;
    // An unreadable file is passed over: the next family may still serve.
    if (auto bytes = read_face_file(*face)) return bytes;
  }
  log_warn(kPickWatermarkLogModule, "[pick_watermark] 未找到系统中文字体，文字水印跳过");
  return std::nullopt;
}

// The scan runs on every call and its database is a temporary; only the file's bytes outlive it.
std::optional<std::vector<uint8_t>> find_cjk_font() { return find_cjk_font_in(FontDatabase(scan_installed_fonts())); }

}  // namespace engine
