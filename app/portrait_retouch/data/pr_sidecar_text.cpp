/*
 * Writes a state as attribute text and reads it back by scanning for the attribute prefix. Both
 * directions rely on the field table, whose entries supply the name, kind, file position and
 * member pointer. Reading starts from a copy of the initial state, assigns each known attribute
 * and finally lets the body skin follow the face. The byte entry point checks the encoding first;
 * the QString one converts to UTF-8 itself.
 */
#include "portrait_retouch/data/pr_sidecar_text.h"

#include <array>
#include <cstring>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "portrait_retouch/data/pr_adjust_field_table.h"
#include "portrait_retouch/data/pr_adjust_resets.h"
#include "portrait_retouch/data/pr_decimal_text.h"

namespace {

// No reader looks at the namespace name; it only has to be one of our own.
constexpr const char* kNamespace = "https://vexilo.ai/ns/retouch/1.0/";
// The reader searches for this, while the writer spells the same prefix out in its own literals,
// so the two must change together.
constexpr std::string_view kPrefix = "vexilo:";

// Positions start at 1 and must fill the range without gaps or repeats: a gap would leave a null
// pointer that the writer dereferences, and a position out of range makes at() throw.
std::array<const PrFieldInfo*, kPrFieldCount> fieldsInFileOrder() {
  std::array<const PrFieldInfo*, kPrFieldCount> order{};
  for (const PrFieldInfo& field : prAdjustFields())
    order.at(static_cast<std::size_t>(field.sidecarPosition - 1)) = &field;
  return order;
}

std::string valueText(const PrAdjustState& state, const PrFieldInfo& field) {
  switch (field.kind) {
    case PrFieldKind::Real:
      return prDecimalText(state.*field.real);
    case PrFieldKind::Integer:
      return std::to_string(state.*field.integer);
    case PrFieldKind::Flag:
      return state.*field.flag ? "true" : "false";
    case PrFieldKind::Points:
      return prJoinedDecimals(*(state.*field.points));
  }
  return {};
}

const PrFieldInfo* fieldNamed(std::string_view name) {
  // Built once, on first use. The keys are views, so the table's names must live as long as the
  // map.
  static const auto byName = [] {
    std::unordered_map<std::string_view, const PrFieldInfo*> map;
    for (const PrFieldInfo& field : prAdjustFields()) map.emplace(field.name, &field);
    return map;
  }();
  const auto found = byName.find(name);
  return found == byName.end() ? nullptr : found->second;
}

// Fewer than four numbers give the identity curve; pieces that do not read are skipped.
PrPoints parseList(std::string_view text) {
  if (text.empty()) return prIdentityCurve();
  std::vector<double> numbers;
  while (true) {
    const std::size_t comma = text.find(',');
    if (const std::optional<double> number = prParseDecimal(text.substr(0, comma))) numbers.push_back(*number);
    // Without a comma, substr took the whole rest, so the last piece has been read before the loop
    // ends. "0,0,x,1,1" gives the four numbers 0, 0, 1, 1; "0,0,1" gives three and so the identity
    // curve.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (numbers.size() < 4) return prIdentityCurve();
  return std::make_shared<const std::vector<double>>(std::move(numbers));
}

std::int64_t parseInteger(std::string_view text) {
  text = prTrimmed(text);
  // std::from_chars accepts no leading plus. "+12" thus reads as 12, while "12px" or a number too
  // large for 64 bits gives 0.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() && !text.empty() ? value : 0;
}

void assign(PrAdjustState& state, const PrFieldInfo& field, std::string_view value) {
  switch (field.kind) {
    case PrFieldKind::Real:
      state.*field.real = prParseDecimal(value).value_or(0.0);
      break;
    case PrFieldKind::Integer:
      state.*field.integer = parseInteger(value);
      break;
    case PrFieldKind::Flag:
      // Only the exact text "true" sets a flag; "True" and "1" read as false.
      state.*field.flag = value == "true";
      break;
    case PrFieldKind::Points:
      state.*field.points = parseList(value);
      break;
  }
}

bool isWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

const std::array<const PrFieldInfo*, kPrFieldCount>& fileOrder() {
  static const auto order = fieldsInFileOrder();
  return order;
}

const std::array<std::string_view, kPrFieldCount>& namesInFileOrder() {
  static const auto names = [] {
    std::array<std::string_view, kPrFieldCount> out;
    for (std::size_t i = 0; i < kPrFieldCount; ++i) out[i] = fileOrder()[i]->name;
    return out;
  }();
  return names;
}

// The field of an attribute name. Files this program wrote list the fields in file order, so the one after
// the last is tried before the table.
const PrFieldInfo* fieldAfter(std::string_view name, std::size_t& next) {
  const auto& order = fileOrder();
  if (next < order.size() && name == namesInFileOrder()[next]) return order[next++];
  const PrFieldInfo* field = fieldNamed(name);
  // `next` counts from 0 and sidecarPosition from 1, so the position of the field found is already
  // the index of the one after it: position 5 makes index 5, the sixth field, the next guess. An
  // unknown name leaves the guess alone.
  if (field) next = static_cast<std::size_t>(field->sidecarPosition);
  return field;
}

// One `vexilo:name="value"` at `at`; the position after it, or none when the text there is no attribute.
std::optional<std::size_t> readAttribute(std::string_view text, std::size_t at, PrAdjustState& state,
                                         std::size_t& next) {
  // The caller must pass a position where the prefix starts; it is not checked again here.
  std::size_t end = at + kPrefix.size();
  const std::size_t nameStart = end;
  while (end < text.size() && isWordByte(text[end])) ++end;
  // The form is strict: no space around the equals sign, and double quotes only. The length test
  // comes first so that both characters can be read.
  if (end == nameStart || end + 1 >= text.size() || text[end] != '=' || text[end + 1] != '"') return std::nullopt;
  const std::string_view name = text.substr(nameStart, end - nameStart);
  const std::size_t valueStart = end + 2;
  const std::size_t close = text.find('"', valueStart);
  if (close == std::string_view::npos) return std::nullopt;
  if (const PrFieldInfo* field = fieldAfter(name, next))
    assign(state, *field, text.substr(valueStart, close - valueStart));
  // An unknown name also ends here, so its value is passed over and a prefix inside that value is
  // not taken for an attribute.
  return close + 1;
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Runs of ASCII, the bulk of a sidecar, eight bytes at a time.
    std::uint64_t eight = 0;
    // The size test must come before the copy. The mask picks the top bit of each byte, so one
    // non-ASCII byte among the eight sends the loop to the byte-wise path.
    if (i + 8 <= bytes.size() && (std::memcpy(&eight, bytes.data() + i, 8), (eight & 0x8080808080808080ull) == 0)) {
      i += 8;
      continue;
    }
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    int length = 0;
    std::uint32_t code = 0;
    // Leads C0 and C1 could only begin overlong forms, which is why two-byte sequences need no
    // such test further down.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07;
    } else {
      return false;
    }
    if (i + static_cast<std::size_t>(length) > bytes.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // E2 82 AC builds 0x20AC and passes; E0 80 AF builds 0x2F, below 0x800, and ED A0 80 builds
    // the surrogate 0xD800, so both are refused.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

PrAdjustStatePtr parseAttributes(std::string_view text) {
  // A copy of its own, so that parsing does not write into the state initial() returned.
  auto state = std::make_shared<PrAdjustState>(*PrAdjustState::initial());
  std::size_t expected = 0;
  std::size_t at = text.find(kPrefix);
  while (at != std::string_view::npos) {
    const std::optional<std::size_t> after = readAttribute(text, at, *state, expected);
    // After a failed match the search resumes one byte on, so the loop always advances. When an
    // attribute is repeated, the last one wins.
    at = text.find(kPrefix, after.value_or(at + 1));
  }
  // Has to come after the loop, since the face degrees may stand anywhere in the text.
  prMakeBodySkinFollowFace(*state);
  return state;
}

}  // namespace

QByteArray prSidecarText(const PrAdjustState& state) {
  const auto& order = fileOrder();
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      "  <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "    <rdf:Description rdf:about=\"\"\n"
      "      xmlns:vexilo=\"";
  text += kNamespace;
  text += "\"";
  // Fields at their defaults are written too, so a saved photo does not depend on what the initial
  // state holds when it is read.
  for (const PrFieldInfo* field : order) {
    text += "\n      vexilo:";
    text += field->name;
    text += "=\"";
    text += valueText(state, *field);
    text += '"';
  }
  text += " />\n  </rdf:RDF>\n</x:xmpmeta>\n";
  return QByteArray::fromStdString(text);
}

PrAdjustStatePtr prParseSidecarText(const QString& text) {
  // The parser works on a view of these bytes, so they need a named owner until it returns.
  const QByteArray utf8 = text.toUtf8();
  return parseAttributes(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

PrAdjustStatePtr prParseSidecarBytes(const QByteArray& bytes) {
  const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  if (!isUtf8(text)) return PrAdjustState::initial();
  return parseAttributes(text);
}
