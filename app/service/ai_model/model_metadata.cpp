/*
 * Converts the size map to and from its JSON object; one bad size rejects the whole object instead
 * of being skipped.
 */
#include "service/ai_model/model_metadata.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

constexpr char kFileSizesKey[] = "fileSizes";

// JSON numbers arrive as doubles; an integer is one without a fraction that fits in 64 bits.
std::optional<qint64> integerOf(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  // 1234.0 passes and 1234.5 does not; NaN fails the first test because it differs from itself.
  // The bound, about 2^62, keeps the cast below within qint64, since casting an out-of-range
  // double is undefined behaviour.
  if (std::trunc(number) != number || std::abs(number) > double(std::numeric_limits<qint64>::max() / 2)) {
    return std::nullopt;
  }
  return qint64(number);
}

}  // namespace

std::expected<ModelMetadata, QString> ModelMetadata::fromJson(const QJsonObject& json) {
  ModelMetadata metadata;
  const QJsonValue sizes = json.value(QLatin1String(kFileSizesKey));
  if (sizes.isUndefined()) return metadata;
  if (!sizes.isObject()) return std::unexpected(QStringLiteral("\"fileSizes\" is not an object"));
  const QJsonObject object = sizes.toObject();
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::optional<qint64> size = integerOf(it.value());
    if (!size) return std::unexpected(QStringLiteral("the size of \"%1\" is not an integer").arg(it.key()));
    metadata.fileSizes.insert(it.key(), *size);
  }
  return metadata;
}

QJsonObject ModelMetadata::toJson() const {
  QJsonObject sizes;
  // The value is stored as a double, so sizes stay exact up to 2^53 bytes.
  for (auto it = fileSizes.begin(); it != fileSizes.end(); ++it) sizes.insert(it.key(), double(it.value()));
  return QJsonObject{{QLatin1String(kFileSizesKey), sizes}};
}
