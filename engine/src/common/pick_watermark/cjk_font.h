// The installed font that watermark text is drawn with: the first Chinese-capable family found.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/system_fonts/font_database.h"

namespace engine {

// Searched in this order, each at weight 400, normal width and upright style.
inline constexpr std::array<std::string_view, 6> kWatermarkFontFamilies{
    "Microsoft YaHei UI", "Microsoft YaHei", "PingFang SC", "Hiragino Sans GB", "Noto Sans CJK SC",
    "Source Han Sans SC",
};

// The whole file of the first family of `families` that the database has and whose file reads; the
// face's index inside a collection is not kept.
std::optional<std::vector<uint8_t>> find_font_of_families(const FontDatabase& database,
                                                           std::span<const std::string_view> families);

// Scans the installed fonts anew and searches kWatermarkFontFamilies; logs a warning when none is found.
std::optional<std::vector<uint8_t>> find_cjk_font();

}  // namespace engine
