/*
 * Translates between the text kept in pick columns and the sets, lists and colours used in memory.
 * Both JSON decoders start in parsedArray and both encoders end in dumped, so malformed text and
 * character handling are settled in one place each. Decoding does not throw on bad text but falls
 * back to an empty or default value.
 */
#include "pick_photo/data/pp_column_codecs.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include "pick_photo/data/pp_sql.h"

namespace pp_codecs {

namespace {

using json = nlohmann::json;

std::optional<json> parsedArray(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  // The false argument turns parse exceptions off; a failure comes back as a discarded value,
  // tested next.
  json parsed = json::parse(text->toStdString(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
  return parsed;
}

// A JSON number as a whole 64-bit id; none outside that range, where truncation would overflow.
std::optional<std::int64_t> truncatedId(const json& element) {
  // is_number_integer is also true for unsigned values, hence the second test; the parser stores 5
  // as unsigned and -5 as signed.
  if (element.is_number_integer() && !element.is_number_unsigned()) return element.get<std::int64_t>();
  if (element.is_number_unsigned()) {
    const auto value = element.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(value);
  }
  if (!element.is_number_float()) return std::nullopt;
  // Truncation goes toward zero: 2.9 becomes 2 and -2.9 becomes -2.
  const double value = std::trunc(element.get<double>());
  // 2^63 is exact as a double; every double below it and at or above -2^63 fits.
  if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

QString dumped(const json& value) {
  // Writes compact JSON without escaping non-ASCII text; invalid UTF-8 is replaced, where the
  // default handler would throw.
  return QString::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace

std::optional<QString> encodePackageIds(const std::set<std::int64_t>& ids) {
  if (ids.empty()) return std::nullopt;
  return dumped(json(ids));  // a std::set is already ascending
}

std::set<std::int64_t> decodePackageIds(const std::optional<QString>& text) {
  const std::optional<json> array = parsedArray(text);
  if (!array) return {};
  std::set<std::int64_t> ids;
  for (const json& element : *array) {
    const std::optional<std::int64_t> id = truncatedId(element);
    // One bad element voids the whole set: [1,2.7,2] gives {1,2}, but [1,"2"] gives the empty set.
    if (!id) return {};
    ids.insert(*id);
  }
  return ids;
}

std::optional<QString> encodeServices(const QStringList& services) {
  if (services.isEmpty()) return std::nullopt;
  json array = json::array();
  for (const QString& service : services) array.push_back(service.toStdString());
  return dumped(array);
}

QStringList decodeServices(const std::optional<QString>& text) {
  const std::optional<json> array = parsedArray(text);
  if (!array) return {};
  QStringList services;
  for (const json& element : *array) {
    // Non-strings keep their JSON spelling, so ["a",3,null] becomes the lines a, 3 and null.
    services.append(element.is_string() ? QString::fromStdString(element.get<std::string>()) : dumped(element));
  }
  return services;
}

std::int64_t decodeTextColor(const std::optional<QString>& text) {
  return pp_sql::parseInteger(text).value_or(kOpaqueWhite);
}

}  // namespace pp_codecs
