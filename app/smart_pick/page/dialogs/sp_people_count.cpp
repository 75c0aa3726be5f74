/*
 * Turns the field's text into kept digits, a validity answer and a clamped threshold, all without
 * state. integerOf() is the shared parser and gives nothing for text that is empty, not a decimal
 * integer or too large for 64 bits.
 */
#include "smart_pick/page/dialogs/sp_people_count.h"

#include <algorithm>
#include <optional>

namespace {

std::optional<qlonglong> integerOf(const QString& text) {
  bool ok = false;
  const qlonglong value = text.trimmed().toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

QString spFilterPeopleInput(const QString& typed) {
  QString digits;
  for (const QChar ch : typed) {
    if (ch >= u'0' && ch <= u'9') digits += ch;
  }
  // "1a2345" leaves "12345" above and "1234" here.
  return digits.left(kSpPeopleMaxDigits);
}

int spParsePeopleThreshold(const QString& text) {
  const std::optional<qlonglong> value = integerOf(text);
  if (!value) return kSpPeopleDefault;
  // Clamped while still 64 bits wide, before the cast: 0 becomes 1 and 1500 becomes 999.
  return static_cast<int>(std::max<qlonglong>(kSpPeopleMin, std::min<qlonglong>(kSpPeopleMax, *value)));
}

bool spPeopleCountValid(bool skipGroupOverN, const QString& text) {
  if (!skipGroupOverN) return true;
  const std::optional<qlonglong> value = integerOf(text);
  // There is no upper bound here: 1500 is valid and is then saved as 999.
  return value && *value >= kSpPeopleMin;
}

SpSmartPickSettings spSettingsFormResult(const SpSmartPickSettings& working, const QString& peopleText) {
  return working.copyWith({.closedEyeGroupPeopleThreshold = spParsePeopleThreshold(peopleText)});
}
