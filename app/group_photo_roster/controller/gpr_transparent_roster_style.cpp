#include "group_photo_roster/controller/gpr_transparent_roster_style.h"

#include <algorithm>
#include <cmath>

#include "group_photo_roster/controller/gpr_system_font_loader.h"
#include "group_photo_roster/service/gpr_seat_order.h"
#include "utils/variant_number.h"

namespace {

double realOr(const QVariantMap& map, const char* key, double fallback) {
  const QVariant value = map.value(QString::fromLatin1(key));
  return variantIsNumber(value) ? value.toDouble() : fallback;
}

bool boolOr(const QVariantMap& map, const char* key) {
  const QVariant value = map.value(QString::fromLatin1(key));
  return value.typeId() == QMetaType::Bool && value.toBool();
}

QColor colourOr(const QVariantMap& map, const char* key, QColor fallback) {
  const QVariant value = map.value(QString::fromLatin1(key));
  if (!variantIsNumber(value)) return fallback;
  const auto bits = static_cast<quint32>(static_cast<qint64>(std::trunc(value.toDouble())));
  return QColor::fromRgba(bits);
}

int channel(float c) { return std::clamp(static_cast<int>(std::round(c * 255)), 0, 255); }

}  // namespace

qint64 gprArgb(const QColor& color) {
  const QColor rgb = color.toRgb();
  return (static_cast<qint64>(channel(rgb.alphaF())) << 24) | (channel(rgb.redF()) << 16) |
         (channel(rgb.greenF()) << 8) | channel(rgb.blueF());
}

int gprTransparentRosterNameFontWeight(double weight) {
  return static_cast<int>(std::round(std::clamp(weight, 100.0, 900.0) / 100)) * 100;
}

QVariantMap GprTransparentRosterStyle::toPersistMap() const {
  return {
      {QStringLiteral("rowSpacing"), rowSpacing},
      {QStringLiteral("colSpacing"), colSpacing},
      {QStringLiteral("fontSize"), fontSize},
      {QStringLiteral("letterSpacing"), letterSpacing},
      {QStringLiteral("fontFamily"), fontFamily},
      {QStringLiteral("fontWeight"), fontWeight},
      {QStringLiteral("fontColor"), gprArgb(fontColor)},
      {QStringLiteral("shadowEnabled"), shadowEnabled},
      {QStringLiteral("shadowColor"), gprArgb(shadowColor)},
      {QStringLiteral("shadowBlur"), shadowBlur},
      {QStringLiteral("shadowOffsetX"), shadowOffsetX},
      {QStringLiteral("shadowOffsetY"), shadowOffsetY},
      {QStringLiteral("sheetPadding"), sheetPadding},
      {QStringLiteral("showRowNumber"), showRowNumber},
      {QStringLiteral("rowNumberDirection"), static_cast<int>(rowNumberDirection)},
      {QStringLiteral("rowNumberFontWeight"), rowNumberFontWeight},
      {QStringLiteral("rowNumberColSpacing"), rowNumberColSpacing},
  };
}

GprTransparentRosterStyle GprTransparentRosterStyle::fromPersist(const QVariant& stored) {
  GprTransparentRosterStyle style;
  if (stored.typeId() != QMetaType::QVariantMap) return style;
  const QVariantMap map = stored.toMap();
  const GprTransparentRosterStyle d;
  style.rowSpacing = realOr(map, "rowSpacing", d.rowSpacing);
  style.colSpacing = realOr(map, "colSpacing", d.colSpacing);
  style.fontSize = realOr(map, "fontSize", d.fontSize);
  style.letterSpacing = realOr(map, "letterSpacing", d.letterSpacing);
  const QVariant family = map.value(QStringLiteral("fontFamily"));
  style.fontFamily = family.typeId() == QMetaType::QString ? family.toString() : QString();
  style.fontWeight = realOr(map, "fontWeight", d.fontWeight);
  style.fontColor = colourOr(map, "fontColor", d.fontColor);
  style.shadowEnabled = boolOr(map, "shadowEnabled");
  style.shadowColor = colourOr(map, "shadowColor", d.shadowColor);
  style.shadowBlur = realOr(map, "shadowBlur", d.shadowBlur);
  style.shadowOffsetX = realOr(map, "shadowOffsetX", d.shadowOffsetX);
  style.shadowOffsetY = realOr(map, "shadowOffsetY", d.shadowOffsetY);
  style.sheetPadding = realOr(map, "sheetPadding", d.sheetPadding);
  style.showRowNumber = boolOr(map, "showRowNumber");
  const QVariant direction = map.value(QStringLiteral("rowNumberDirection"));
  const bool integral = variantIsNumber(direction) && direction.typeId() != QMetaType::Double &&
                        direction.typeId() != QMetaType::Float;
  style.rowNumberDirection = integral ? static_cast<GprTransparentRosterRowNumberDirection>(
                                            std::clamp<qint64>(direction.toLongLong(), 0, 2))
                                      : GprTransparentRosterRowNumberDirection::normal;
  style.rowNumberFontWeight = realOr(map, "rowNumberFontWeight", d.rowNumberFontWeight);
  style.rowNumberColSpacing = realOr(map, "rowNumberColSpacing", d.rowNumberColSpacing);
  return style;
}

std::optional<GprTextShadow> GprTransparentRosterStyle::rosterTextShadow() const {
  if (!shadowEnabled) return std::nullopt;
  return GprTextShadow{shadowColor, shadowOffsetX, shadowOffsetY, std::clamp(shadowBlur, 0.0, 64.0)};
}

QString GprTransparentRosterStyle::resolvedFontFamily() const {
  const QString trimmed = fontFamily.trimmed();
  return trimmed.isEmpty() ? GprExportFontDefaults::platformFamily() : trimmed;
}

QCoro::Task<> GprTransparentRosterStyle::ensureExportFontLoaded() const {
  return GprSystemFontLoader::shared().ensureLoaded(resolvedFontFamily(), static_cast<int>(std::round(fontWeight)));
}

QString GprTransparentRosterStyle::rowLabel(int row) const {
  static constexpr const char16_t* kSuffixes[] = {u"：", u"左起：", u"右起："};
  return gprChineseOrdinal(row, QStringLiteral("排")) +
         QString::fromUtf16(kSuffixes[static_cast<int>(rowNumberDirection)]);
}
