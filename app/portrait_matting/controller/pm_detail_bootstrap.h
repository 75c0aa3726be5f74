// How an open matting project gets ready: its photos, the ID-photo specifications and the model check
// together; with the model present the engine warms up under a loading overlay, then the photos the project
// was created with are imported, once. A finished model download leads back through the check.
#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "portrait_matting/service/id_photo_specs_config.h"
#include "service/ai_model/model_check_result.h"

class PmDetailView;
class PmProjectDetailController;
class PortraitMattingService;

struct PmDetailBootstrapDeps {
  PmProjectDetailController& detail;  // both outlive the bootstrap
  PortraitMattingService& matting;
  PmDetailView& view;
  std::function<QCoro::Task<std::optional<IdPhotoSpecsConfig>>()> loadSpecs;
  // The global loading overlay with its message, and its release.
  std::function<void(const QString& message)> showLoading;
  std::function<void()> releaseLoading;
  QStringList initialImportPaths;
  std::function<void(const QString&)> debugLog{};  // none: the debug log
};

class APP_EXPORT PmDetailBootstrap {
 public:
  explicit PmDetailBootstrap(PmDetailBootstrapDeps deps);
  ~PmDetailBootstrap();

  bool checkingModels() const { return _checkingModels; }
  // The files the last check found missing (the download prompt's list).
  const ModelCheckResult& lastCheck() const { return _lastCheck; }

  // Loads the photos, the specifications and the model state together, then warms up and imports.
  QCoro::Task<> run();
  // After a download: checks again and, with the model complete, warms up and imports.
  QCoro::Task<> onModelsDownloaded();
  // Warms the engine up; the overlay shows only when it is cold.
  QCoro::Task<> warmupWithOverlay();

 private:
  QCoro::Task<> checkModels();
  // With the model complete: the warm-up, then the pending import.
  QCoro::Task<> warmUpAndImport();
  QCoro::Task<> importPendingOnce();
  bool mounted() const;

  PmDetailBootstrapDeps _deps;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  bool _checkingModels = true;
  ModelCheckResult _lastCheck;
};
