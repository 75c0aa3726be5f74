// The engine's portrait retouch: preview sessions per photo (open, re-render, thumbnails, release), their
// disk cache and the full-resolution export.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <bridge/records/retouch.h>

#include <cstdint>

#include "app_export.h"

class EngineApiClient;

// The crop of an export: the rectangle as fractions of the photo, the straightening angle in degrees, the
// mirror flags and the number of quarter turns. The default leaves the photo as it is.
struct EngineRetouchCrop {
  double left = 0;
  double top = 0;
  double right = 1;
  double bottom = 1;
  double angle = 0;
  bool flipH = false;
  bool flipV = false;
  uint32_t rotation90 = 0;
};

// Calls on the client; every one may fail with the engine's error text (a missing session reads
// "预览会话不存在: " and the id). The retouch values go out exactly as given: callers put a fifth of the
// whitening slider into skin_whitening_degree. Previews come back as packed RGBA (engine_preview_buffer.h).
class APP_EXPORT EngineRetouchApi {
 public:
  explicit EngineRetouchApi(EngineApiClient& client) : _client(&client) {}

  // Deletes the oldest files of cacheDir until the rest fit in maxBytes.
  QCoro::Task<> cleanupDiskCache(const QString& cacheDir, uint64_t maxBytes);
  // Opens the session of imageId, or reuses the open one, and answers its first preview, whose longer side is
  // at most maxDimension (0: no limit); colorOnly skips the face inference.
  QCoro::Task<QByteArray> initPreviewSession(const QString& imagePath, int64_t imageId, uint32_t maxDimension,
                                             bool colorOnly);
  // Why the body sliders leave some persons of the session's photo alone ("从左数第 2 人…"); empty when none.
  QCoro::Task<QString> previewBodyNotice(int64_t imageId);
  QCoro::Task<> releaseAllPreviewSessions();
  // An id without a session is no error.
  QCoro::Task<> releasePreviewSession(int64_t imageId);
  // Renders the photo at full resolution and writes a JPEG; maxSize 0 keeps the full size. Answers the
  // written path.
  QCoro::Task<QString> retouchPortraitImage(const QString& inputPath, const QString& outputPath,
                                            const bridge::RetouchValueRun& values, const EngineRetouchCrop& crop,
                                            uint32_t maxSize, uint32_t quality);
  // Writes the session's current preview into cacheDir as "{id}_thumb_{cacheMode}.jpg" (longer side at most
  // thumbMaxSide) and "{id}_preview_{cacheMode}.jpg"; answers the thumbnail's path.
  QCoro::Task<QString> savePreviewThumbnail(int64_t imageId, const QString& cacheDir, uint32_t thumbMaxSide,
                                            const QString& cacheMode);
  // Re-renders the session's preview, only the stages whose inputs changed.
  QCoro::Task<QByteArray> updatePreview(int64_t imageId, const bridge::RetouchValueRun& values, bool colorOnly);

 private:
  EngineApiClient* _client;
};

// The retouch calls on the process-wide client, with the values the retouch page always uses. Before
// initEngineLib each throws EngineStateError at once and sends nothing.
namespace EngineRetouch {

inline constexpr uint32_t kPreviewMaxDimension = 2000;
inline constexpr uint32_t kThumbnailMaxSide = 300;
inline constexpr const char* kThumbnailCacheMode = "full";
// The preview cache folder is trimmed to 500 MiB when the retouch page closes.
inline constexpr uint64_t kDiskCacheLimitBytes = 524'288'000;

APP_EXPORT QCoro::Task<> cleanupDiskCache(const QString& cacheDir, uint64_t maxBytes);
// Always a full session (not colour only) at the preview size.
APP_EXPORT QCoro::Task<QByteArray> initPreviewSession(const QString& imagePath, int64_t imageId);
APP_EXPORT QCoro::Task<> releaseAllPreviewSessions();
APP_EXPORT QCoro::Task<> releasePreviewSession(int64_t imageId);
APP_EXPORT QCoro::Task<QString> retouchPortraitImage(const QString& inputPath, const QString& outputPath,
                                                     const bridge::RetouchValueRun& values,
                                                     const EngineRetouchCrop& crop, uint32_t maxSize, uint32_t quality);
APP_EXPORT QCoro::Task<QString> savePreviewThumbnail(const QString& cacheDir, int64_t imageId);
APP_EXPORT QCoro::Task<QByteArray> updatePreview(int64_t imageId, const bridge::RetouchValueRun& values,
                                                 bool colorOnly);

}  // namespace EngineRetouch
