/*
 * Reads the leading digits as a number, then looks up whatever follows as a unit and shifts by its
 * power of two.
 */
#include "pdf_export/pdf_byte_size.h"

#include <array>
#include <cctype>
#include <charconv>
#include <string>

namespace engine {
namespace {

struct Unit {
  std::string_view name;
  uint32_t shift;
};
constexpr std::array<Unit, 5> kUnits{{{"", 0}, {"B", 0}, {"KB", 10}, {"MB", 20}, {"GB", 30}}};

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<uint64_t> parse_byte_size(std::string_view text) {
  uint64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc{} || end == text.data()) return std::nullopt;
  // The whole rest must match a unit, so "2 MB" with its space gives none.
  const std::string unit = upper(text.substr(static_cast<size_t>(end - text.data())));
  for (const Unit& known : kUnits) {
    if (unit != known.name) continue;
    // Tests for lost high bits before shifting: "2MB" becomes 2097152, while GB allows at most
    // 17179869183.
    if (known.shift > 0 && number > (UINT64_MAX >> known.shift)) return std::nullopt;
    return number << known.shift;
  }
  return std::nullopt;
}

}  // namespace engine
