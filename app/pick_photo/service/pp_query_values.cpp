#include "pick_photo/service/pp_query_values.h"

#include <QRegularExpression>

std::optional<std::int64_t> ppQueryInteger(const QMap<QString, QString>& query, const QString& key) {
  static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
  const auto found = query.constFind(key);
  if (found == query.cend() || !digits.match(*found).hasMatch()) return std::nullopt;
  bool ok = false;
  const qlonglong value = found->toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}
