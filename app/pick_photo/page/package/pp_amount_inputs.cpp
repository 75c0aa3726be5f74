#include "pick_photo/page/package/pp_amount_inputs.h"


namespace {

constexpr int kPriceDecimals = 4;
constexpr int kCountLength = 8;
// 16 integer digits of yuan and two of cents stay below 2^63.
constexpr int kParsedIntegerDigits = 16;

bool isDigits(QStringView text) {
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

// The text split at its one point; none when it holds other characters or more points.
struct DecimalParts {
  QStringView integer;
  std::optional<QStringView> fraction;
};
std::optional<DecimalParts> decimalParts(QStringView text) {
  const qsizetype point = text.indexOf(u'.');
  const QStringView integer = point < 0 ? text : text.first(point);
  std::optional<QStringView> fraction;
  if (point >= 0) fraction = text.sliced(point + 1);
  if (!isDigits(integer) || (fraction && !isDigits(*fraction))) return std::nullopt;
  return DecimalParts{integer, fraction};
}

}  // namespace

QValidator::State PpTextRuleValidator::validate(QString& input, int&) const {
  return accepts(input) ? Acceptable : Invalid;
}

bool NonNegativeDecimalTextInputFormatter::accepts(const QString& text) const {
  if (text.isEmpty()) return true;
  // Digits and one point only: no sign, exponent, grouping or space.
  const std::optional<DecimalParts> parts = decimalParts(text);
  if (!parts) return false;
  if (parts->fraction && parts->fraction->size() > _decimalRange) return false;
  return parts->integer.size() <= kMaxIntegerDigits;
}

bool NonNegativeIntTextInputFormatter::accepts(const QString& text) const {
  return text.isEmpty() || (text.size() <= _maxLength && isDigits(text));
}

NonNegativeDecimalTextInputFormatter* ppPriceYuanInputFormatter(QObject* parent) {
  return new NonNegativeDecimalTextInputFormatter(kPriceDecimals, parent);
}

NonNegativeIntTextInputFormatter* ppNonNegativeIntInputFormatter(QObject* parent) {
  return new NonNegativeIntTextInputFormatter(kCountLength, parent);
}

std::optional<std::int64_t> ppParseYuanToCents(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const std::optional<DecimalParts> parts = decimalParts(trimmed);
  if (!parts) return std::nullopt;
  QStringView integer = parts->integer;
  while (integer.size() > 1 && integer.front() == u'0') integer = integer.sliced(1);
  if (integer.size() > kParsedIntegerDigits) return std::nullopt;
  std::int64_t cents = 0;
  for (const QChar c : integer) cents = cents * 10 + (c.unicode() - u'0');
  cents *= 100;
  const QStringView fraction = parts->fraction.value_or(QStringView());
  const auto digitAt = [&fraction](qsizetype i) { return i < fraction.size() ? fraction[i].unicode() - u'0' : 0; };
  cents += digitAt(0) * 10 + digitAt(1);
  // Halves away from zero: the rest after the cents is at least half a cent when its first digit is 5 or more.
  if (digitAt(2) >= 5) cents += 1;
  return cents;
}
