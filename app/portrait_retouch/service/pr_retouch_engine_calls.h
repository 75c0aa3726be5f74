// The engine's retouch calls as the retouch service makes them: the engine client's, or a double.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <bridge/records/retouch.h>

#include <cstdint>

#include "app_export.h"
#include "bridge_client/engine_retouch_api.h"

// The seam between PrRetouchingService and the engine. The service keeps a plain pointer to an
// implementation and does not own it, so the object must outlive the service. Waiting for the
// model pack is the service's job; an implementation only issues the call.
class APP_EXPORT PrRetouchEngineCalls {
 public:
  virtual ~PrRetouchEngineCalls() = default;
  // The path comes before the id here, while the service's method of the same name takes the id
  // first. The returned bytes are the first preview, and the id names the session in the later
  // calls.
  virtual QCoro::Task<QByteArray> initPreviewSession(QString imagePath, std::int64_t imageId,
                                                     std::uint32_t maxDimension, bool colorOnly) = 0;
  // Takes the id of a preview session; the image path is not passed again.
  virtual QCoro::Task<QByteArray> updatePreview(std::int64_t imageId, bridge::RetouchValueRun values,
                                                bool colorOnly) = 0;
  // Here the id comes first and the folder second, the reverse of the service's method.
  virtual QCoro::Task<QString> savePreviewThumbnail(std::int64_t imageId, QString cacheDir, std::uint32_t thumbMaxSide,
                                                    QString cacheMode) = 0;
  // A task without a value reports failure only by throwing when awaited.
  virtual QCoro::Task<> releasePreviewSession(std::int64_t imageId) = 0;
  virtual QCoro::Task<QString> previewBodyNotice(std::int64_t imageId) = 0;
  virtual QCoro::Task<> releaseAllPreviewSessions() = 0;
  virtual QCoro::Task<> cleanupDiskCache(QString cacheDir, std::uint64_t maxBytes) = 0;
  // Works from file to file and takes no session id, so it does not refer to an open preview. It
  // is also the only call here that takes a crop.
  virtual QCoro::Task<QString> retouchPortraitImage(QString inputPath, QString outputPath,
                                                    bridge::RetouchValueRun values, EngineRetouchCrop crop,
                                                    std::uint32_t maxSize, std::uint32_t quality) = 0;
};

// The calls on an engine client.
class APP_EXPORT PrEngineClientRetouchCalls final : public PrRetouchEngineCalls {
 public:
  explicit PrEngineClientRetouchCalls(EngineApiClient& client) : _api(client) {}
  QCoro::Task<QByteArray> initPreviewSession(QString imagePath, std::int64_t imageId, std::uint32_t maxDimension,
                                             bool colorOnly) override;
  QCoro::Task<QByteArray> updatePreview(std::int64_t imageId, bridge::RetouchValueRun values, bool colorOnly) override;
  QCoro::Task<QString> savePreviewThumbnail(std::int64_t imageId, QString cacheDir, std::uint32_t thumbMaxSide,
                                            QString cacheMode) override;
  QCoro::Task<> releasePreviewSession(std::int64_t imageId) override;
  QCoro::Task<QString> previewBodyNotice(std::int64_t imageId) override;
  QCoro::Task<> releaseAllPreviewSessions() override;
  QCoro::Task<> cleanupDiskCache(QString cacheDir, std::uint64_t maxBytes) override;
  QCoro::Task<QString> retouchPortraitImage(QString inputPath, QString outputPath, bridge::RetouchValueRun values,
                                            EngineRetouchCrop crop, std::uint32_t maxSize,
                                            std::uint32_t quality) override;

 private:
  // Every override goes through this one API object, which is created from the client given to the
  // constructor.
  EngineRetouchApi _api;
};
