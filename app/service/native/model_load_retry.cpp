#include "service/native/model_load_retry.h"

#include <algorithm>

#include "bridge_client/engine_exceptions.h"
#include "service/native/ai_engine_error.h"
#include "service/native/performance_settings.h"
#include "utils/gpu_issue_text.h"

bool shouldRetryModelLoadOnCpu(const std::exception& error) {
  if (!PerformanceSettings::gpuPrefForLoad()) return false;
  const std::optional<AiEngineErrorInfo> info = parseAiEngineError(error);
  if (info && info->errorType == QLatin1StringView("gpu_ep")) return true;
  const QStringList texts = aiEngineErrorTexts(error);
  return std::ranges::any_of(texts, errorSuggestsGpuIssue);
}

QCoro::Task<bool> loadAttemptNeedsCpuRetry(QCoro::Task<> attempt) {
  try {
    co_await attempt;
  } catch (const EngineCallException& error) {
    if (!shouldRetryModelLoadOnCpu(error)) throw;
    co_return true;
  }
  co_return false;
}
