/*
 * Turns a project's watermark settings into the JSON text of the record, adding the picture's path
 * after checking that the file is there.
 */
#include "pick_photo/service/pp_thumb_watermark_record.h"

#include <QDir>
#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace pp_thumb_watermark {

std::optional<QString> existingImagePath(const PpPickOptions& settings, const QString& watermarkDir) {
  // An image path is given only for the image type with a file name set; a text watermark ignores
  // a leftover name.
  if (settings.wmType != kImageType || !settings.wmImageFile || settings.wmImageFile->isEmpty()) return std::nullopt;
  const QString path = QDir(watermarkDir).absoluteFilePath(*settings.wmImageFile);
  if (!QFileInfo(path).isFile()) return std::nullopt;
  return path;
}

std::optional<QString> recordJson(const PpPickOptions& settings, const QString& watermarkDir) {
  if (settings.wmEnabled <= 0) return std::nullopt;
  // ordered_json keeps insertion order, so equal settings give equal text, and so an equal digest
  // of it.
  nlohmann::ordered_json record;
  record["enabled"] = true;
  record["wmType"] = settings.wmType;
  record["wmLayout"] = settings.wmLayout;
  record["wmGridIndex"] = settings.wmGridIndex;
  record["wmOpacity"] = settings.wmOpacity;
  // An unset text is written as null, whereas a missing picture leaves its key out altogether.
  record["wmText"] = settings.wmText ? nlohmann::ordered_json(settings.wmText->toStdString()) : nullptr;
  record["wmTextColor"] = settings.wmTextColor;
  record["wmThumbGridShortSideFrac"] = kGridShortSideFrac;
  record["wmThumbTiledShortSideFrac"] = kTiledShortSideFrac;
  record["wmThumbGridUnitCap"] = kGridUnitCap;
  record["wmThumbTiledUnitCap"] = kTiledUnitCap;
  if (auto image = existingImagePath(settings, watermarkDir)) record["wmImagePath"] = image->toStdString();
  // Compact output; invalid UTF-8 is replaced, where the default handler would throw.
  return QString::fromStdString(record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace pp_thumb_watermark
