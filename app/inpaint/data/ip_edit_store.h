// The two files of each photo of an inpaint project: the stroke file "edits/<id>.json" and the last repaired
// preview "cache/preview_<id>.jpg". File work runs on a worker thread. Loading never fails (a missing or bad
// file reads as none); saving and deleting pass file-system failures on as AppFileSystemException.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "app_export.h"
#include "inpaint/data/ip_edit_data.h"

// Encodes RGBA pixels (width × height × 4 bytes) as a JPEG at the path.
using IpPreviewEncoder = std::function<QCoro::Task<>(QByteArray rgba, int width, int height, QString path)>;

class APP_EXPORT IpEditStore {
 public:
  static QString editJsonPath(const QString& projectPath, std::int64_t imageId);
  static QString previewCachePath(const QString& projectPath, std::int64_t imageId);

  // Writes the stroke file when the record has strokes or a repaired result, else deletes it; makes the
  // project's edits and cache folders first.
  static QCoro::Task<> saveEditData(QString projectPath, std::int64_t imageId, IpImageEditData data);
  // The record in the units of a display of `currentPixelRatio`; none without a readable, valid file.
  static QCoro::Task<std::optional<IpImageEditData>> loadEditData(QString projectPath, std::int64_t imageId,
                                                                  double currentPixelRatio);

  // Makes the folders, then has `encode` write the preview file.
  static QCoro::Task<> savePreviewFromRgba(QString projectPath, std::int64_t imageId, QByteArray rgba, int width,
                                           int height, IpPreviewEncoder encode);
  // None when the file is missing or unreadable.
  static QCoro::Task<std::optional<QByteArray>> loadPreviewJpegBytes(QString projectPath, std::int64_t imageId);
  static QCoro::Task<> deletePreviewCache(QString projectPath, std::int64_t imageId);
  // The stroke file, then the preview file, each where it exists.
  static QCoro::Task<> deleteImageFiles(QString projectPath, std::int64_t imageId);
};
