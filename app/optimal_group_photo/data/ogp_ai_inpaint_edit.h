// AI repaint patches applied to best-group photos: one row of ogp_ai_inpaint_edits each, and the packing of
// their reference-image paths into one text column.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "app_export.h"

class RecordRow;

struct APP_EXPORT OgpAiInpaintEdit {
  std::int64_t id = 0;
  std::int64_t projectId = 0;
  std::int64_t imageId = 0;
  std::int64_t blendSeq = 0;
  double selectionLeft = 0;
  double selectionTop = 0;
  double selectionWidth = 0;
  double selectionHeight = 0;
  double cropLeft = 0;
  double cropTop = 0;
  double cropWidth = 0;
  double cropHeight = 0;
  double uploadScale = 1.0;
  std::int64_t uploadPatchWidth = 0;
  std::int64_t uploadPatchHeight = 0;
  std::int64_t apiOutputWidth = 0;
  std::int64_t apiOutputHeight = 0;
  QString prompt;
  QStringList referencePaths;
  // Relative to the project folder; empty when the edit has no usable patch (a stored path that is absolute
  // or leads out of the project is not used).
  QString patchRelPath;
  std::int64_t updatedAt = 0;

  // Throws RecordError.
  static OgpAiInpaintEdit fromMap(const RecordRow& row);

  bool operator==(const OgpAiInpaintEdit&) const = default;
};

struct APP_EXPORT OgpAiInpaintReferenceCodec {
  // Trimmed, empty ones dropped: none gives NULL, one its plain text, more a JSON array.
  static std::optional<QString> encode(const QStringList& paths);
  // Never fails: text that is not a JSON array is one plain path.
  static QStringList decode(const std::optional<QString>& stored);
};
