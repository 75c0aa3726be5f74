// Gets the engine's models ready. At start-up prepareModelFiles opens the encrypted bundle and downloads the
// model files that are still missing; loadBasicModelSet then loads the basic models one by one, retrying the
// whole load on the CPU when a failure points at the GPU (prepareAll is both in turn). The basic load may run
// behind other work: whoever needs the basic models meanwhile joins it or waits for it, never sees them half
// loaded. Features take and release the deferred models in named packs: a pack's models stay loaded while it
// has holders, and concurrent takers share one load; a pack loads only once no basic load is in flight.
//
// Everything runs on the UI thread; calls interleave only at their awaits. Failures propagate as
// exceptions (ModelStateError for what the app refuses, EngineCallException for the engine's answers,
// ModelDownloadException for downloads), after their telemetry is sent.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>

#include "app_export.h"
#include "service/ai_model/missing_model_files.h"

class AppClock;
class AppTelemetry;
class ModelEngineClient;
class ModelHttpClient;
class OnnxInferTelemetry;
class SharedCompletion;

// What prepareAll reports while it works; an empty callback is skipped.
struct APP_EXPORT ModelPrepareCallbacks {
  std::function<void(double progress, const QString& text)> onDownloadProgress;
  std::function<void(double fraction)> onLoadProgress;
  std::function<void(const QString& text)> onStatus;

  void downloadProgress(double progress, const QString& text) const;
  void loadProgress(double fraction) const;
  void status(const QString& text) const;
};

class APP_EXPORT ModelInitManager {
 public:
  ModelInitManager(ModelEngineClient& engine, ModelHttpClient& http, AppTelemetry& telemetry,
                   OnnxInferTelemetry& inferTelemetry, std::shared_ptr<AppClock> clock);
  ~ModelInitManager();
  ModelInitManager(const ModelInitManager&) = delete;
  ModelInitManager& operator=(const ModelInitManager&) = delete;

  // Completes when every basic model is loaded; at once, with no callback, after an earlier success. A
  // failure leaves the manager not ready, so a later call runs every step again.
  QCoro::Task<> prepareAll(ModelPrepareCallbacks callbacks);
  // The bundle, the file check and the downloads. Nothing is reported after an earlier success of prepareAll
  // or of the basic load.
  QCoro::Task<> prepareModelFiles(ModelPrepareCallbacks callbacks);
  // Loads the basic models unless they are loaded; a call while a load is in flight joins that load (its own
  // callbacks unused) and shares its outcome. A failure leaves the manager not ready.
  QCoro::Task<> loadBasicModelSet(ModelPrepareCallbacks callbacks);
  // Completes once no basic load is in flight, whatever its outcome (whoever started it reports a failure);
  // at once when none is. isReady() then tells whether the basic models are there.
  QCoro::Task<> waitWhileBasicModelsLoad();
  // isReady() once no basic load is in flight.
  QCoro::Task<bool> basicModelsLoaded();
  bool isReady() const { return _ready; }

  // Takes one hold on the pack and completes when its models are loaded. A failed load gives the hold back.
  QCoro::Task<> ensurePack(QString packName);
  // Gives one hold back; the last holder's release frees the pack's models (after a load in flight ends).
  QCoro::Task<> releasePack(QString packName);
  // Completes when the pack is loaded, loading it when nobody has; takes no hold.
  QCoro::Task<> waitPackReady(QString packName);
  bool isPackLoaded(const QString& packName) const { return _loadedPacks.contains(packName); }
  // Whether a member of the pack would load from a generated contract stand-in: its file is not in the
  // encrypted bundle, and the installed or downloaded copy carries the stand-ins' stamp. Such a pack runs,
  // but what it computes means nothing. False for a name that is no pack.
  QCoro::Task<bool> packRunsOnStandIns(QString packName);
  int packHolders(const QString& packName) const { return _packRefCounts.value(packName, 0); }

  // Forgets everything loaded and empties the engine's model registry.
  QCoro::Task<> resetLoadedState();

 private:
  // Start-up (model_init_manager.cpp).
  QCoro::Task<> openBundle();
  QCoro::Task<MissingModelFiles> collectMissingFiles();
  QCoro::Task<> downloadMissingFiles(MissingModelFiles missing, const ModelPrepareCallbacks& callbacks);
  QCoro::Task<> loadBasicModelsWithCpuRetry(const ModelPrepareCallbacks& callbacks);
  QCoro::Task<> retryLoadOnCpu(const ModelPrepareCallbacks& callbacks);
  QCoro::Task<> loadBasicModels(const ModelPrepareCallbacks& callbacks);
  QCoro::Task<> reportBasicLoadFailure(std::exception_ptr failure, int modelCount, qint64 startMs);
  QCoro::Task<> loadSingleModel(QString modelId);
  QCoro::Task<> loadOcr();
  qint64 elapsedSince(qint64 startMs) const;

  // Packs (model_init_packs.cpp).
  // Runs `operation` as the pack's one operation in flight (a load, or a release of its models): whoever
  // comes meanwhile waits for it. Its failure reaches those waiters and propagates.
  QCoro::Task<> runPackOperation(QString packName, std::function<QCoro::Task<>()> operation);
  QCoro::Task<> loadPackInternal(QStringList members);
  QCoro::Task<> loadMembers(QStringList members);
  QCoro::Task<> releaseMembers(QStringList members);
  void dropPackRef(const QString& packName);

  ModelEngineClient& _engine;
  ModelHttpClient& _http;
  AppTelemetry& _telemetry;
  OnnxInferTelemetry& _inferTelemetry;
  std::shared_ptr<AppClock> _clock;

  bool _ready = false;
  std::shared_ptr<SharedCompletion> _basicLoad;  // the basic load in flight
  QHash<QString, int> _packRefCounts;  // an absent pack has no holder
  QHash<QString, std::shared_ptr<SharedCompletion>> _packLoads;  // at most one load in flight per pack
  QSet<QString> _loadedPacks;
};
