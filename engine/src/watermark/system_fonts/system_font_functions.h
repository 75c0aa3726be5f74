// The bridge functions of the installed fonts: listSystemFontFamilies and loadSystemFontBytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "watermark/system_fonts/system_font_registry.h"

namespace engine {

// A weight on the 100..900 scale in steps of 100: clamped, then rounded to the nearest hundred, a half up.
uint16_t snap_font_weight(uint32_t weight);

std::vector<std::string> list_font_families(SystemFontRegistry& registry);
// Trims the family (Unicode white space); an empty name answers none without touching the registry.
std::optional<std::vector<uint8_t>> load_font_bytes(SystemFontRegistry& registry, const std::string& family,
                                                    uint32_t weight);

std::vector<std::string> list_system_font_families();
std::optional<std::vector<uint8_t>> load_system_font_bytes(std::string family, uint32_t weight);

}  // namespace engine
