// The installed font that watermark text is drawn with: the first Chinese-capable family found.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "watermark/system_fonts/font_database.h"

namespace engine {

// Searched in this order, each at weight 400, normal width and upright style.
inline constexpr std::array<std::string_view, 6> kWatermarkFontFamilies{
    "Microsoft YaHei UI", "Microsoft YaHei", "PingFang SC", "Hiragino Sans GB", "Noto Sans CJK SC",
    "Source Han Sans SC",
};

// The whole file of the first family of kWatermarkFontFamilies that the database has and whose file
// reads; the face's index inside a collection is not kept. Logs a warning when none is found.
std::optional<std::vector<uint8_t>> find_cjk_font_in(const FontDatabase& database);

// find_cjk_font_in over a fresh scan of the installed fonts.
std::optional<std::vector<uint8_t>> find_cjk_font();

}  // namespace engine
