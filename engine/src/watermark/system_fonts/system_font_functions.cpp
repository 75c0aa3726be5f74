/*
 * Turns loose family and weight arguments into a FontQuery for a registry; the system_ variants
 * pass the process-wide one.
 */
#include "watermark/system_fonts/system_font_functions.h"

#include <algorithm>

#include "runtime/unicode_whitespace.h"

namespace engine {

uint16_t snap_font_weight(uint32_t weight) {
  // Clamping first keeps the addition below from overflowing: 1000 becomes 900, and (900 + 50) /
  // 100 * 100 is still 900.
  const uint32_t clamped = std::min(900u, std::max(100u, weight));
  // Half up: 450 becomes 500.
  return static_cast<uint16_t>((clamped + 50) / 100 * 100);
}

std::vector<std::string> list_font_families(SystemFontRegistry& registry) { return registry.family_names(); }

std::optional<std::vector<uint8_t>> load_font_bytes(SystemFontRegistry& registry, const std::string& family,
                                                    uint32_t weight) {
  const std::string_view trimmed = trim_unicode_whitespace(family);
  if (trimmed.empty()) return std::nullopt;
  // Style and width keep their defaults, so the query asks for an upright face of normal width.
  return registry.load_face_bytes(FontQuery{std::string(trimmed), snap_font_weight(weight)});
}

std::vector<std::string> list_system_font_families() { return list_font_families(system_font_registry()); }

std::optional<std::vector<uint8_t>> load_system_font_bytes(std::string family, uint32_t weight) {
  return load_font_bytes(system_font_registry(), family, weight);
}

}  // namespace engine
