/*
 * Converts both forms of a layer name to UTF-8. The Pascal form is tested as UTF-8 first and
 * converted byte by byte only if that fails. The Unicode form is read into UTF-16 units, stripped
 * of trailing NULs and passed to utf16_to_utf8, which joins surrogate pairs.
 */
#include "psd_template/psd_layer_text.h"

#include <string_view>
#include <vector>

#include "bridge/utf8.h"
#include "psd_template/psd_cursor.h"

namespace engine::psd {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::string utf16_to_utf8(const std::vector<char16_t>& units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (is_high_surrogate(unit) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
      // Two units give one code point: 0xD83D 0xDE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600.
      // The extra increment then steps over the low half.
      bridge::append_utf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{units[i + 1]} - 0xDC00));
      ++i;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      bridge::append_utf8(out, kReplacement);
    } else {
      bridge::append_utf8(out, unit);
    }
  }
  return out;
}

}  // namespace

std::string pascal_name_to_utf8(std::span<const uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!bridge::utf8_error(text)) return std::string(text);
  std::string out;
  // Latin-1 values equal their code points, so byte 0xE9 is written as U+00E9.
  for (const uint8_t byte : bytes) bridge::append_utf8(out, byte);
  return out;
}

std::expected<std::string, std::string> read_unicode_name(std::span<const uint8_t> data) {
  PsdCursor cursor(data);
  auto count = cursor.u32("图层 Unicode 名称");
  if (!count) return std::unexpected(std::move(count.error()));
  // Two bytes per unit must be in the block, which bounds the allocation by the file's size.
  if (uint64_t{*count} * 2 > cursor.remaining()) return std::unexpected(truncated("图层 Unicode 名称"));
  std::vector<char16_t> units;
  units.reserve(*count);
  // Each read is dereferenced unchecked because the test above has shown that two bytes per unit
  // remain.
  for (uint32_t i = 0; i < *count; ++i) units.push_back(static_cast<char16_t>(*cursor.u16("图层 Unicode 名称")));
  while (!units.empty() && units.back() == 0) units.pop_back();
  return utf16_to_utf8(units);
}

}  // namespace engine::psd
