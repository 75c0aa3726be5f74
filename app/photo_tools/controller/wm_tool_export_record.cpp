/*
 * Serialises one set of watermark settings to compact JSON text and picks an output path by
 * numbering. Neither function keeps state: the caller supplies the existence test and the clock
 * value, so the numbering loop touches no disk itself.
 */
#include "photo_tools/controller/wm_tool_export_record.h"

#include <QDir>

#include <nlohmann/json.hpp>

namespace {

constexpr int kMaxSuffix = 99999;
constexpr int kJpgQuality = 100;

// An absent text becomes JSON null, while a present but empty one stays "".
nlohmann::ordered_json optionalText(const std::optional<QString>& text) {
  if (!text) return nullptr;
  return text->toStdString();
}

}  // namespace

QString buildWmToolExportJson(const PtWmToolSettings& settings) {
  const bool text = settings.wmType == 0;
  // ordered_json keeps the keys in the order they are assigned; the plain json type would sort
  // them by name.
  nlohmann::ordered_json record;
  record["wmType"] = settings.wmType;
  record["wmLayout"] = settings.wmLayout;
  record["wmGridIndex"] = settings.wmGridIndex;
  record["wmOpacity"] = settings.wmOpacity;
  record["wmText"] = text ? settings.wmText.toStdString() : std::string();
  record["wmTextColor"] = settings.wmTextColor;
  record["wmImagePath"] = text ? nlohmann::ordered_json(nullptr) : optionalText(settings.wmImagePath);
  record["fontSizeLogical"] = settings.fontSizeLogical;
  record["imageScalePercent"] = settings.imageScalePercent;
  // The cast makes 45 come out as 45.0 instead of an integer.
  record["angleDeg"] = static_cast<double>(settings.angleDeg);
  record["customNormX"] = settings.customNormX;
  record["customNormY"] = settings.customNormY;
  record["jpgQuality"] = kJpgQuality;
  return QString::fromStdString(record.dump());
}

QString wmAllocateOutputPath(const QString& dir, const QString& name,
                             const std::function<bool(const QString&)>& exists, qint64 nowMs) {
  const QDir folder(dir);
  const QString plain = folder.filePath(name);
  if (!exists(plain)) return plain;
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // "a.b.jpg" leads to "a.b_1.jpg". A dot at position 0 starts no extension, so ".jpg" leads to
  // ".jpg_1".
  const QString stem = dot > 0 ? name.left(dot) : name;
  const QString extension = dot > 0 ? name.mid(dot) : QString();
  for (int suffix = 1; suffix <= kMaxSuffix; ++suffix) {
    const QString candidate = folder.filePath(stem + QLatin1Char('_') + QString::number(suffix) + extension);
    if (!exists(candidate)) return candidate;
  }
  return folder.filePath(stem + QLatin1Char('_') + QString::number(nowMs) + extension);
}
