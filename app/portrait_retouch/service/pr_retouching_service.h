// The retouch page's doorway to the engine: preview sessions, thumbnails, the preview cache and the
// full-resolution retouch, with the fixed values the app always sends. The calls that need the retouch
// models (open, render, export) first wait until the "portrait_retouch" pack is loaded; the others go out
// at once. Nothing is caught: the pack's or the engine's failure is the call's.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>

#include "app_export.h"
#include "portrait_retouch/data/pr_adjust_state.h"
#include "portrait_retouch/data/pr_retouch_params.h"
#include "portrait_retouch/service/pr_retouch_engine_calls.h"

class ModelInitManager;

// Completes when the named model pack is loaded (takes no hold on it); fails with the load's error.
using PrPackReadiness = std::function<QCoro::Task<>(QString packName)>;
// The model manager's wait.
APP_EXPORT PrPackReadiness prModelManagerReadiness(ModelInitManager& models);

class APP_EXPORT PrRetouchingService {
 public:
  static constexpr const char* kPackName = "portrait_retouch";
  static constexpr std::uint32_t kAdjustStateMaxSize = 2000;
  static constexpr std::uint32_t kAdjustStateQuality = 90;

  PrRetouchingService(PrRetouchEngineCalls& engine, PrPackReadiness packReadiness)
      : _engine(&engine), _packReadiness(std::move(packReadiness)) {}

  // Packed RGBA of the first preview (longer side 2000, never colour only).
  QCoro::Task<QByteArray> initPreviewSession(std::int64_t imageId, QString imagePath);
  QCoro::Task<QByteArray> updatePreview(std::int64_t imageId, PrRetouchParams params);
  // The thumbnail's path (longer side 300, the "full" variant).
  QCoro::Task<QString> savePreviewThumbnail(QString cacheDir, std::int64_t imageId);
  QCoro::Task<> releasePreviewSession(std::int64_t imageId);
  // Why the body sliders leave some persons of the open session's photo alone; empty when none. Needs no
  // pack: the session already holds the answer.
  QCoro::Task<QString> previewBodyNotice(std::int64_t imageId);
  QCoro::Task<> releaseAllPreviewSessions();
  // Trims the folder to 500 MiB.
  QCoro::Task<> cleanupDiskCache(QString cacheDir);
  // The written file's path; maxSize 0 keeps the full size.
  QCoro::Task<QString> retouchPortraitImage(QString inputPath, QString outputPath, PrRetouchParams params,
                                            EngineRetouchCrop crop, std::uint32_t maxSize, std::uint32_t quality);
  // A saved state with its own crop, at most 2000 pixels on the longer side, quality 90.
  QCoro::Task<QString> retouchFromAdjustState(QString inputPath, QString outputPath, PrAdjustStatePtr state);

 private:
  QCoro::Task<> awaitRetouchPack();

  PrRetouchEngineCalls* _engine;
  PrPackReadiness _packReadiness;
};

// The crop fields of a state as the engine takes them.
APP_EXPORT EngineRetouchCrop prEngineCrop(const PrAdjustState& state);
