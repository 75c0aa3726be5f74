// The user's choice between GPU-accelerated and CPU inference, kept in the settings store under
// "gpu_acceleration_enabled". A missing entry, or one that is not a flag, means the user never chose,
// which counts as GPU on. The choice reaches the engine once, at start-up, before the models load.
// Every routine that touches the store throws AppStorageStateError before initAppStorage.
#pragma once

#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"

class ModelEngineClient;

class APP_EXPORT PerformanceSettings {
 public:
  PerformanceSettings() = delete;

  // The stored flag; none when unset.
  static std::optional<bool> readGpuEnabled();
  static bool isUnset();
  // What the model loads use: the stored flag, true when unset.
  static bool gpuPrefForLoad();
  static void write(bool enabled);
  // After an automatic switch to the CPU: stores off when the user never chose; a choice stays.
  static void persistAutoCpuFallbackIfUnset();

  // Hands gpuPrefForLoad to the engine. Engine failures propagate.
  static QCoro::Task<> applyForModelLoad(ModelEngineClient& engine);
  // Asks the engine what it runs on after the start-up load, keeps the answer for
  // lastGpuAccelerationActive, and stores it as the choice when the user never chose; keeps whether the
  // engine found a GPU adapter at all for lastGpuAdapterPresent.
  static QCoro::Task<> syncAfterModelLoad(ModelEngineClient& engine);
  // The engine's last answers from syncAfterModelLoad; false before the first.
  static bool lastGpuAccelerationActive();
  static bool lastGpuAdapterPresent();

 private:
  static bool& lastGpuAccelerationActiveValue();
  static bool& lastGpuAdapterPresentValue();
};
