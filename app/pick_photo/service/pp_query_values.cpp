#include "pick_photo/service/pp_query_values.h"

#include <QRegularExpression>

std::optional<std::int64_t> ppDecimalInteger(const QString& text) {
  static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
  if (!digits.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

std::optional<std::int64_t> ppQueryInteger(const QMap<QString, QString>& query, const QString& key) {
  const auto found = query.constFind(key);
  if (found == query.cend()) return std::nullopt;
  return ppDecimalInteger(*found);
}
