// The stored description of an imported PSD template (its meta file) and the file names derived from the
// template's PSD path.
#pragma once

#include <QList>
#include <QString>

#include <expected>
#include <string>

#include "app_export.h"
#include "jigsaw/data/jigsaw_template.h"

struct APP_EXPORT PsdTemplateSlotMeta {
  int index = 0;
  QString name;
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  QString maskPath;
  QString coverPath;  // empty when no layer lies over the slot
  bool operator==(const PsdTemplateSlotMeta&) const = default;
};

struct APP_EXPORT PsdTemplateMeta {
  QString id;
  QString name;
  QString psdPath;
  QString previewPath;
  int canvasWidth = 0;
  int canvasHeight = 0;
  int photoCount = 0;
  QList<PsdTemplateSlotMeta> slots;

  // Compact UTF-8 JSON, keys in their fixed order, the slot rectangles as floating-point numbers.
  std::string toJson() const;
  // Missing or null keys take their defaults; a value of another type, or text that is no JSON object,
  // fails with the reason.
  static std::expected<PsdTemplateMeta, QString> fromJson(const std::string& text);
  bool operator==(const PsdTemplateMeta&) const = default;
};

// "psd_" and the meta's id, with a PSD layout of one slot per slot meta in the meta's order.
APP_EXPORT JigsawTemplate jigsawTemplateFromPsdMeta(const PsdTemplateMeta& meta);

// B.psd gives B.psd.meta.json, B.preview.png, B.slot_<index>.mask.png and B.slot_<index>.cover.png; the
// final ".psd" is matched in any case.
APP_EXPORT QString psdMetaFilePath(const QString& psdPath);
APP_EXPORT QString psdPreviewFilePath(const QString& psdPath);
APP_EXPORT QString psdMaskFilePath(const QString& psdPath, int slotIndex);
APP_EXPORT QString psdCoverFilePath(const QString& psdPath, int slotIndex);
