/*
 * Formats values as PDF tokens, with no state between calls. Numbers and text each have a
 * fallback, so unusual input still yields a well-formed token: non-finite numbers become 0 and
 * invalid UTF-8 becomes the replacement character.
 */
#include "pdf_export/pdf_syntax.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "bridge/utf8.h"

namespace engine {
namespace {

bool printable_ascii(std::string_view text) {
  // Bytes from 0x80 up fail one of the two bounds whether char is signed or not.
  return std::ranges::all_of(text, [](char c) { return c >= 0x20 && c < 0x7f; });
}

void append_utf16be(std::string& out, char32_t code_point) {
  auto unit = [&out](uint32_t value) { out += fmt::format("{:04X}", value); };
  if (code_point < 0x10000) {
    unit(code_point);
    return;
  }
  // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, giving D83D and DE00.
  const uint32_t offset = code_point - 0x10000;
  unit(0xD800 + (offset >> 10));
  unit(0xDC00 + (offset & 0x3FF));
}

}  // namespace

std::string pdf_number(double value) {
  if (!std::isfinite(value)) return "0";
  std::string text = fmt::format("{:.4f}", value);
  // The decimal point stops the trimming, so "100.0000" becomes "100." and then "100".
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  // Tiny negatives such as -0.00001 round to "-0.0000" and end up here.
  if (text == "-0") text = "0";
  return text;
}

std::string pdf_text_string(std::string_view utf8) {
  if (printable_ascii(utf8)) {
    std::string out = "(";
    for (char c : utf8) {
      if (c == '(' || c == ')' || c == '\\') out += '\\';
      out += c;
    }
    return out + ")";
  }
  std::string out = "<FEFF";
  for (size_t pos = 0; pos < utf8.size();) {
    const bridge::Utf8Step step = bridge::utf8_step(utf8, pos);
    append_utf16be(out, step.valid ? step.code_point : U'\uFFFD');
    pos += step.length;
  }
  return out + ">";
}

std::string pdf_date(std::chrono::sys_seconds time) {
  // Floor, unlike truncation, keeps the time of day non-negative before 1970.
  const auto day = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss clock{time - day};
  return fmt::format("D:{:04}{:02}{:02}{:02}{:02}{:02}Z", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), clock.hours().count(),
                     clock.minutes().count(), clock.seconds().count());
}

}  // namespace engine
