#include "portrait_retouch/data/pr_sidecar_text.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "portrait_retouch/data/pr_adjust_field_table.h"
#include "portrait_retouch/data/pr_adjust_resets.h"
#include "portrait_retouch/data/pr_decimal_text.h"

namespace {

// No reader looks at the namespace name; it only has to be one of our own.
constexpr const char* kNamespace = "https://vexilo.ai/ns/retouch/1.0/";
constexpr QStringView kPrefix = u"vexilo:";

std::array<const PrFieldInfo*, kPrFieldCount> fieldsInFileOrder() {
  std::array<const PrFieldInfo*, kPrFieldCount> order{};
  for (const PrFieldInfo& field : prAdjustFields()) order.at(static_cast<std::size_t>(field.sidecarPosition - 1)) = &field;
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

const PrFieldInfo* fieldNamed(QStringView name) {
  static const auto byName = [] {
    std::unordered_map<std::u16string, const PrFieldInfo*> map;
    for (const PrFieldInfo& field : prAdjustFields()) map.emplace(QString::fromLatin1(field.name).toStdU16String(), &field);
    return map;
  }();
  const auto found = byName.find(std::u16string(reinterpret_cast<const char16_t*>(name.utf16()), name.size()));
  return found == byName.end() ? nullptr : found->second;
}

// Fewer than four numbers give the identity curve; pieces that do not read are skipped.
PrPoints parseList(QStringView text) {
  if (text.isEmpty()) return prIdentityCurve();
  std::vector<double> numbers;
  for (QStringView piece : text.split(u',')) {
    if (const std::optional<double> number = prParseDecimal(piece)) numbers.push_back(*number);
  }
  if (numbers.size() < 4) return prIdentityCurve();
  return std::make_shared<const std::vector<double>>(std::move(numbers));
}

void assign(PrAdjustState& state, const PrFieldInfo& field, QStringView value) {
  switch (field.kind) {
    case PrFieldKind::Real:
      state.*field.real = prParseDecimal(value).value_or(0.0);
      break;
    case PrFieldKind::Integer: {
      bool ok = false;
      const qlonglong number = value.trimmed().toLongLong(&ok);
      state.*field.integer = ok ? number : 0;
      break;
    }
    case PrFieldKind::Flag:
      state.*field.flag = value == u"true";
      break;
    case PrFieldKind::Points:
      state.*field.points = parseList(value);
      break;
  }
}

bool isWordChar(QChar c) { return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_'); }

// One `vexilo:name="value"` at `at`; the position after it, or none when the text there is no attribute.
std::optional<qsizetype> readAttribute(QStringView text, qsizetype at, PrAdjustState& state) {
  qsizetype end = at + kPrefix.size();
  const qsizetype nameStart = end;
  while (end < text.size() && isWordChar(text[end])) ++end;
  if (end == nameStart || end + 1 >= text.size() || text[end] != u'=' || text[end + 1] != u'"') return std::nullopt;
  const QStringView name = text.sliced(nameStart, end - nameStart);
  const qsizetype valueStart = end + 2;
  const qsizetype close = text.indexOf(u'"', valueStart);
  if (close < 0) return std::nullopt;
  if (const PrFieldInfo* field = fieldNamed(name)) assign(state, *field, text.sliced(valueStart, close - valueStart));
  return close + 1;
}

}  // namespace

QByteArray prSidecarText(const PrAdjustState& state) {
  static const auto order = fieldsInFileOrder();
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      "  <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "    <rdf:Description rdf:about=\"\"\n"
      "      xmlns:vexilo=\"";
  text += kNamespace;
  text += "\"";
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
  auto state = std::make_shared<PrAdjustState>(*PrAdjustState::initial());
  const QStringView view(text);
  qsizetype at = view.indexOf(kPrefix);
  while (at >= 0) {
    const std::optional<qsizetype> next = readAttribute(view, at, *state);
    at = view.indexOf(kPrefix, next.value_or(at + 1));
  }
  return syncSkinBodyParamsWithFace(state);
}

PrAdjustStatePtr prParseSidecarBytes(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  if (decoder.hasError()) return PrAdjustState::initial();
  return prParseSidecarText(text);
}
