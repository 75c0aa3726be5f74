// A JSON text read strictly into the fields of a flat settings record: every key of the record at most
// once, required keys present, integers without fraction or exponent and within their range.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

enum class JsonFieldKind : uint8_t {
  Boolean,       // true or false
  Integer,       // a number without fraction or exponent within [min, max]
  Number,        // any number, read as a 32-bit float
  NumberOrNull,  // any number or null
  TextOrNull,    // a string or null
};

struct JsonFieldSpec {
  std::string_view key;
  JsonFieldKind kind = JsonFieldKind::Integer;
  bool required = true;
  int64_t min = std::numeric_limits<int32_t>::min();
  int64_t max = std::numeric_limits<int32_t>::max();
};

// An absent field and null are both monostate.
using JsonFieldValue = std::variant<std::monostate, bool, int64_t, float, std::string>;

// The values of `fields`, in their order, from a JSON object (keys outside `fields` are skipped whatever
// they hold) or from a JSON array of exactly one value per field in that order. A repeated key, a missing
// required key, a value of the wrong kind, an integer out of range or malformed JSON is refused with a
// description of the fault.
std::expected<std::vector<JsonFieldValue>, std::string> read_strict_json_record(std::string_view text,
                                                                                std::span<const JsonFieldSpec> fields);

// The fields of `first` followed by those of `second`, for records that share a run of keys.
template <size_t N, size_t M>
constexpr std::array<JsonFieldSpec, N + M> join_json_fields(const std::array<JsonFieldSpec, N>& first,
                                                             const std::array<JsonFieldSpec, M>& second) {
  std::array<JsonFieldSpec, N + M> joined{};
  for (size_t i = 0; i < N; ++i) joined[i] = first[i];
  for (size_t i = 0; i < M; ++i) joined[N + i] = second[i];
  return joined;
}

// Reading the values back; the reader has checked the kind of every present value and integer ranges.
inline bool json_flag(const JsonFieldValue& value) { return std::get<bool>(value); }
template <class Int>
Int json_integer(const JsonFieldValue& value) {
  return static_cast<Int>(std::get<int64_t>(value));
}
inline std::optional<float> json_number(const JsonFieldValue& value) {
  if (const float* number = std::get_if<float>(&value)) return *number;
  return std::nullopt;
}
inline std::optional<std::string> json_text(JsonFieldValue&& value) {
  if (std::string* text = std::get_if<std::string>(&value)) return std::move(*text);
  return std::nullopt;
}

}  // namespace engine
