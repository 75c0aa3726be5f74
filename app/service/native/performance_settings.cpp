#include "service/native/performance_settings.h"

#include "data/app_storage.h"
#include "service/native/model_engine_client.h"
#include "utils/app_key_value_store.h"

namespace {

QString gpuKey() { return QLatin1StringView(app_storage_keys::kGpuAccelerationEnabled); }

}  // namespace

std::optional<bool> PerformanceSettings::readGpuEnabled() { return appStorage().readBool(gpuKey()); }

bool PerformanceSettings::isUnset() { return !readGpuEnabled().has_value(); }

bool PerformanceSettings::gpuPrefForLoad() { return readGpuEnabled().value_or(true); }

void PerformanceSettings::write(bool enabled) { appStorage().write(gpuKey(), enabled); }

void PerformanceSettings::persistAutoCpuFallbackIfUnset() {
  if (isUnset()) write(false);
}

QCoro::Task<> PerformanceSettings::applyForModelLoad(ModelEngineClient& engine) {
  co_await engine.configureOnnxAcceleration(gpuPrefForLoad());
}

QCoro::Task<> PerformanceSettings::syncAfterModelLoad(ModelEngineClient& engine) {
  const bool active = co_await engine.onnxGpuAccelerationActive();
  lastGpuAccelerationActiveValue() = active;
  if (isUnset()) write(active);
  lastGpuAdapterPresentValue() = co_await engine.isGpuComputeAvailable();
}

bool PerformanceSettings::lastGpuAccelerationActive() { return lastGpuAccelerationActiveValue(); }

bool PerformanceSettings::lastGpuAdapterPresent() { return lastGpuAdapterPresentValue(); }

bool& PerformanceSettings::lastGpuAccelerationActiveValue() {
  // The engine's state is process-wide, and so is this copy of its last answer.
  static bool value = false;
  return value;
}

bool& PerformanceSettings::lastGpuAdapterPresentValue() {
  static bool value = false;  // as the one above
  return value;
}
