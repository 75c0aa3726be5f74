// The per-photo disk cache of matting previews in the project's cache folder: "preview_<id>.png" (the RGBA
// preview as PNG) and "foreground_<id>.bin" (an older name, only ever deleted). Encoding, decoding and file
// work run on a worker thread. Writes of one photo run one after another, each through a temporary file that
// replaces the old one at once, so an earlier, slower write never lands over a later one.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app_export.h"

class SharedCompletion;

struct PmPreviewCache {
  int width = 0;
  int height = 0;
  QByteArray rgba;
};

class APP_EXPORT PmEditStore {
 public:
  PmEditStore();
  ~PmEditStore();

  static QString previewCachePath(const QString& projectFolder, std::int64_t imageId);
  // None when the file is missing, does not decode, or decodes to another byte count than width × height × 4.
  static QCoro::Task<std::optional<PmPreviewCache>> loadPreviewCache(QString projectFolder, std::int64_t imageId);
  // Deletes the photo's preview and ".bin" files where they exist; false when one of them stays.
  static QCoro::Task<bool> deletePreviewCache(QString projectFolder, std::int64_t imageId);
  static QCoro::Task<> deleteImageFiles(QString projectFolder, std::int64_t imageId);
  // Deletes the cache files of photos not among `liveIds`; other files stay.
  static QCoro::Task<> pruneOrphanCaches(QString projectFolder, QSet<std::int64_t> liveIds);
  // Encodes and writes one file (creating the cache folder); false when it could not be written.
  static QCoro::Task<bool> writePreviewFile(QString projectFolder, std::int64_t imageId, QByteArray rgba, int width,
                                            int height);

  // Writes the preview file, then runs `afterWrite` (the row update), after every earlier write of the photo
  // has ended. A failure of either is not passed on.
  QCoro::Task<> savePreviewCache(QString projectFolder, std::int64_t imageId, QByteArray rgba, int width, int height,
                                 std::function<QCoro::Task<>()> afterWrite = {});

  // Runs `work` once every earlier job of the same photo has ended; shared with jobs still running.
  struct Queue;

 private:
  std::shared_ptr<Queue> _queue;
};
