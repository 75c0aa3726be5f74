/*
 * Converts doubles to text and back with to_chars and from_chars, which ignore the locale, so the
 * decimal sign is a point everywhere. The QStringView parser hands its text to the string_view
 * one, which trims before it judges anything.
 */
#include "portrait_retouch/data/pr_decimal_text.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>

std::string prDecimalText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  std::array<char, 32> buffer{};
  // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // the buffer always suffices.
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  std::string text(buffer.data(), end);
  // A whole number prints without a point ("30", "1e+21"): mark it as a double.
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

std::string_view prTrimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\r\f\v";
  if (!text.empty() && kBlanks.find(text.front()) == std::string_view::npos &&
      kBlanks.find(text.back()) == std::string_view::npos) {
    return text;
  }
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // For " 12 " the first kept index is 1 and the last is 2, giving a length of 2 - 1 + 1 = 2.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> prParseDecimal(std::string_view text) {
  text = prTrimmed(text);
  if (text.empty()) return std::nullopt;
  if (text.back() == 'N' || text.back() == 'y') {  // only the words end in a letter
    if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity") return std::numeric_limits<double>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
  }
  // from_chars takes no leading "+" and does take "inf" and "nan", which are no decimal numbers.
  if (text.front() == '+') text.remove_prefix(1);
  const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
  // Looks past a minus sign so that "-inf" is refused as "inf" is, while "-.5" passes.
  if (digits.empty() || !(isDigit(digits.front()) || digits.front() == '.')) return std::nullopt;
  double value = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value, std::chars_format::general);
  // Parsing must use up the whole text: "12px" stops at the p and gives none. So does "1e999",
  // which is out of range.
  if (error != std::errc{} || end != last) return std::nullopt;
  return value;
}

std::optional<double> prParseDecimal(QStringView text) {
  // The bytes need a named owner, because the view passed on only points into them.
  const QByteArray utf8 = text.toUtf8();
  return prParseDecimal(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::string prJoinedDecimals(const std::vector<double>& values) {
  std::string text;
  // {0, 0.5, 1} becomes "0.0,0.5,1.0"; an empty list becomes empty text.
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    text += prDecimalText(values[i]);
  }
  return text;
}
