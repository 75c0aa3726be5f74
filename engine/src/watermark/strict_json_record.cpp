/*
 * Reads JSON through nlohmann's event interface, so no document tree is built and the first
 * failure stops the parse. Parser callbacks wrap each scalar with its JSON type, or count the
 * depth of containers. The current key, or the position in a root array, picks the field, and the
 * value is checked against that field's specification and stored at the field's index.
 * Completeness is checked when the root container closes. A reader's state is never reset, so one
 * reader serves one text.
 */
#include "watermark/strict_json_record.h"

#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

using Json = nlohmann::json;

// Integer and Fraction stay apart so that an integer field can refuse 3.0 or 3e2 although their
// value is whole.
enum class Found : uint8_t { Null, Boolean, Integer, Fraction, Text, Object, Array };

// One value as the parser reports it.
struct Scalar {
  Found found = Found::Null;
  bool flag = false;
  int64_t integer = 0;  // Found::Integer, saturated at the bounds of int64
  double number = 0.0;  // Found::Integer and Found::Fraction
  std::string text;
};

std::string_view expected_text(JsonFieldKind kind) {
  switch (kind) {
    case JsonFieldKind::Boolean: return "true or false";
    case JsonFieldKind::Integer: return "an integer";
    case JsonFieldKind::Number: return "a number";
    case JsonFieldKind::NumberOrNull: return "a number or null";
    case JsonFieldKind::TextOrNull: return "a string or null";
  }
  return "a value";
}

std::string_view found_text(Found found) {
  switch (found) {
    case Found::Null: return "null";
    case Found::Boolean: return "a boolean";
    case Found::Integer: return "an integer";
    case Found::Fraction: return "a number with a fraction or exponent";
    case Found::Text: return "a string";
    case Found::Object: return "an object";
    case Found::Array: return "an array";
  }
  return "a value";
}

// Keeps the values of the known fields at the top level; everything nested below a skipped key is
// passed over by counting the depth.
class RecordReader {
 public:
  // The span is kept, not copied, so the caller's specifications must outlive the reader.
  explicit RecordReader(std::span<const JsonFieldSpec> fields)
      : fields_(fields), values_(fields.size()), seen_(fields.size(), false) {}

  // The parser finds this and the other callbacks by name and signature, and returning false from
  // one ends the parse.
  bool null() { return scalar(Scalar{}); }
  bool boolean(bool value) {
    Scalar scalar_value;
    scalar_value.found = Found::Boolean;
    scalar_value.flag = value;
    return scalar(std::move(scalar_value));
  }
  bool number_integer(Json::number_integer_t value) { return integer(value, static_cast<double>(value)); }
  // The parser reports non-negative integers here and negative ones through number_integer.
  // 18446744073709551615 saturates to 9223372036854775807, while the double keeps its approximate
  // size for float fields and for the range message.
  bool number_unsigned(Json::number_unsigned_t value) {
    const auto largest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return integer(value > largest ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(value),
                   static_cast<double>(value));
  }
  bool number_float(Json::number_float_t value, const Json::string_t& /*text*/) {
    Scalar scalar_value;
    scalar_value.found = Found::Fraction;
    scalar_value.number = value;
    return scalar(std::move(scalar_value));
  }
  // The parser hands over its own string by mutable reference, so its buffer can be moved instead
  // of copied.
  bool string(Json::string_t& value) {
    Scalar scalar_value;
    scalar_value.found = Found::Text;
    scalar_value.text = std::move(value);
    return scalar(std::move(scalar_value));
  }
  bool binary(Json::binary_t& /*value*/) { return fail("binary values are not JSON"); }
  bool start_object(std::size_t /*elements*/) { return open(Found::Object); }
  bool start_array(std::size_t /*elements*/) { return open(Found::Array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(Json::string_t& name) {
    // Keys of nested objects must not match fields: in {"x":{"a":1}} the inner "a" arrives at
    // depth 2 and is ignored.
    if (depth_ != 1) return true;
    pending_.reset();
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].key != name) continue;
      // The flag was set when the earlier value was stored, so a repeat fails before its value is
      // read. Repeated unknown keys pass.
      if (seen_[i]) return fail(fmt::format("duplicate key `{}`", name));
      pending_ = i;
    }
    return true;
  }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const nlohmann::detail::exception& error) {
    return fail(error.what());
  }

  std::vector<JsonFieldValue> take_values() { return std::move(values_); }
  const std::string& error() const { return error_; }

 private:
  bool fail(std::string text) {
    // The first message is kept, since it names the original cause.
    if (error_.empty()) error_ = std::move(text);
    return false;
  }

  // The field the value now arriving belongs to: none for a skipped key. False when an array holds more
  // values than there are fields.
  bool next_target(std::optional<size_t>& field) {
    // An object's value takes the field its key selected and clears it, while an array's value
    // takes the next position.
    if (!in_array_) {
      field = pending_;
      pending_.reset();
      return true;
    }
    if (array_index_ >= fields_.size()) {
      return fail(fmt::format("expected {} values in the array, found more", fields_.size()));
    }
    field = array_index_++;
    return true;
  }

  bool integer(int64_t value, double number) {
    Scalar scalar_value;
    scalar_value.found = Found::Integer;
    scalar_value.integer = value;
    scalar_value.number = number;
    return scalar(std::move(scalar_value));
  }

  bool scalar(Scalar value) {
    // A bare scalar such as 5 is valid JSON but holds no record, so it is refused at the root.
    if (depth_ == 0) return fail("expected a JSON object or array");
    // Deeper values can only lie below a skipped key, because a container arriving for a known
    // field has already failed.
    if (depth_ > 1) return true;
    std::optional<size_t> field;
    if (!next_target(field)) return false;
    return !field || store(*field, std::move(value));
  }

  // The root container fixes how values find their fields. At depth 1 a container is accepted only
  // under a skipped key, as no field kind holds one. With {"x":{"a":[1]},"b":2} and only b known,
  // the depth goes 1, 2, 3 and back to 1 before b is matched.
  bool open(Found container) {
    if (depth_ == 0) {
      in_array_ = container == Found::Array;
      depth_ = 1;
      return true;
    }
    if (depth_ == 1) {
      std::optional<size_t> field;
      if (!next_target(field)) return false;
      if (field) return wrong_kind(*field, container);
    }
    ++depth_;
    return true;
  }

  bool close() {
    // Only the root's closing bracket brings the depth to 0, so the checks below run once, after
    // the last value.
    if (--depth_ != 0) return true;
    // Surplus values were refused on arrival, so a mismatch here means too few: [1,2] for three
    // fields ends with index 2.
    if (in_array_ && array_index_ != fields_.size()) {
      return fail(fmt::format("expected {} values in the array, found {}", fields_.size(), array_index_));
    }
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].required && !seen_[i]) return fail(fmt::format("missing key `{}`", fields_[i].key));
    }
    return true;
  }

  bool wrong_kind(size_t field, Found found) {
    return fail(fmt::format("`{}`: expected {}, found {}", fields_[field].key, expected_text(fields_[field].kind),
                            found_text(found)));
  }

  bool store(size_t field, Scalar value) {
    const JsonFieldSpec& spec = fields_[field];
    // Set before the kind is examined, so an accepted null counts as present and satisfies a
    // required key.
    seen_[field] = true;
    switch (spec.kind) {
      case JsonFieldKind::Boolean:
        if (value.found != Found::Boolean) return wrong_kind(field, value.found);
        values_[field] = value.flag;
        return true;
      case JsonFieldKind::Integer:
        if (value.found != Found::Integer) return wrong_kind(field, value.found);
        if (value.integer < spec.min || value.integer > spec.max) {
          // The message prints the double because the integer may have been saturated.
          return fail(fmt::format("`{}`: {} is outside {}..{}", spec.key, value.number, spec.min, spec.max));
        }
        values_[field] = value.integer;
        return true;
      case JsonFieldKind::Number:
      case JsonFieldKind::NumberOrNull:
        // The slot already holds monostate from construction, so null needs no write.
        if (value.found == Found::Null && spec.kind == JsonFieldKind::NumberOrNull) return true;
        if (value.found != Found::Integer && value.found != Found::Fraction) return wrong_kind(field, value.found);
        // Narrowing to float can round: 16777217 is stored as 16777216.
        values_[field] = static_cast<float>(value.number);
        return true;
      case JsonFieldKind::TextOrNull:
        if (value.found == Found::Null) return true;
        if (value.found != Found::Text) return wrong_kind(field, value.found);
        values_[field] = std::move(value.text);
        return true;
    }
    return wrong_kind(field, value.found);
  }

  std::span<const JsonFieldSpec> fields_;
  std::vector<JsonFieldValue> values_;
  std::vector<bool> seen_;
  // Index of the field whose key was just read, empty after an unknown key.
  std::optional<size_t> pending_;
  size_t array_index_ = 0;
  // 0 outside the root, 1 directly inside it, more below a skipped key.
  uint32_t depth_ = 0;
  bool in_array_ = false;
  std::string error_;
};

}  // namespace

std::expected<std::vector<JsonFieldValue>, std::string> read_strict_json_record(std::string_view text,
                                                                                std::span<const JsonFieldSpec> fields) {
  RecordReader reader(fields);
  // By default the parser also refuses anything but white space after the root value.
  const bool parsed = Json::sax_parse(text.data(), text.data() + text.size(), &reader);
  if (!parsed) return std::unexpected(reader.error().empty() ? std::string("invalid JSON") : reader.error());
  return reader.take_values();
}

}  // namespace engine
