#include "entity/id_photo_spec.h"

#include <cmath>

#include "entity/json_record_reader.h"

namespace id_photo_spec_detail {

std::optional<qint64> readInt(const QJsonValue& value) {
  if (value.isUndefined() || value.isNull()) return std::nullopt;
  if (value.isDouble()) {
    const double rounded = std::round(value.toDouble());  // halves away from zero
    return jsonWholeNumber(QJsonValue(rounded));
  }
  return parseDecimalInteger(jsonValueText(value).trimmed());
}

std::optional<double> readDouble(const QJsonValue& value) {
  if (value.isUndefined() || value.isNull()) return std::nullopt;
  if (value.isDouble()) return value.toDouble();
  bool ok = false;
  const double parsed = jsonValueText(value).trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(parsed)) return std::nullopt;
  return parsed;
}

}  // namespace id_photo_spec_detail

namespace {

// One decimal place when the number has a fraction, none when it is whole.
QString millimetres(double value) {
  return QString::number(value, 'f', std::trunc(value) == value ? 0 : 1);
}

}  // namespace

IdPhotoSpec IdPhotoSpec::fromJson(const QJsonValue& json) {
  using namespace id_photo_spec_detail;
  const JsonRecordReader reader(json, QStringLiteral("IdPhotoSpec"));
  IdPhotoSpec spec;
  spec.id = reader.requiredString(QStringLiteral("id"));
  spec.name = reader.requiredString(QStringLiteral("name"));
  spec.category = reader.optionalString(QStringLiteral("category")).value_or(QStringLiteral("other"));
  spec.widthPx = readInt(reader.value(QStringLiteral("widthPx")));
  spec.heightPx = readInt(reader.value(QStringLiteral("heightPx")));
  spec.widthMm = readDouble(reader.value(QStringLiteral("widthMm")));
  spec.heightMm = readDouble(reader.value(QStringLiteral("heightMm")));
  spec.dpi = readInt(reader.value(QStringLiteral("dpi")));
  if (spec.dpi && (*spec.dpi < 1 || *spec.dpi > 65535)) spec.dpi.reset();
  spec.custom = reader.optionalBool(QStringLiteral("custom")).value_or(false);
  return spec;
}

bool IdPhotoSpec::selectable() const {
  return widthPx.value_or(0) > 0 && heightPx.value_or(0) > 0 && !custom;
}

QString IdPhotoSpec::sizeLabel() const {
  if (widthMm && heightMm) return millimetres(*widthMm) + QStringLiteral("×") + millimetres(*heightMm) + QStringLiteral("mm");
  if (widthPx.value_or(0) > 0 && heightPx.value_or(0) > 0) {
    return QString::number(*widthPx) + QStringLiteral("×") + QString::number(*heightPx) + QStringLiteral("px");
  }
  return {};
}

QString IdPhotoSpec::comboLabel() const {
  const QString size = sizeLabel();
  return size.isEmpty() ? name : name + QStringLiteral(" (") + size + u')';
}
