#include "portrait_retouch/data/pr_decimal_text.h"

#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <limits>

std::string prDecimalText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  std::array<char, 32> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  std::string text(buffer.data(), end);
  // A whole number prints without a point ("30", "1e+21"): mark it as a double.
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

std::optional<double> prParseDecimal(QStringView text) {
  const QString trimmed = text.trimmed().toString();
  if (trimmed == u"NaN") return std::numeric_limits<double>::quiet_NaN();
  if (trimmed == u"Infinity") return std::numeric_limits<double>::infinity();
  if (trimmed == u"-Infinity") return -std::numeric_limits<double>::infinity();
  const std::string utf8 = trimmed.toStdString();
  if (utf8.empty()) return std::nullopt;
  // from_chars takes no leading "+" and does take "inf" and "nan", which are no decimal numbers.
  const char* first = utf8.data() + (utf8.front() == '+' ? 1 : 0);
  const char* last = utf8.data() + utf8.size();
  const char* digits = first != last && *first == '-' ? first + 1 : first;
  if (digits == last || !(std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.')) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  if (error != std::errc{} || end != last) return std::nullopt;
  return value;
}

std::string prJoinedDecimals(const std::vector<double>& values) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    text += prDecimalText(values[i]);
  }
  return text;
}
