// Whether a failed model load is worth one more try with the whole engine on the CPU.
#pragma once

#include <qcoro/qcorotask.h>

#include <exception>

#include "app_export.h"

// False when the user switched GPU acceleration off (the load already ran on the CPU); otherwise true when
// the engine tagged the failure with the cause "gpu_ep", or when any text of the error points at the GPU.
// Throws AppStorageStateError before initAppStorage.
APP_EXPORT bool shouldRetryModelLoadOnCpu(const std::exception& error);

// Awaits a load attempt: false when it succeeded, true when it failed with an engine error worth a retry on
// the CPU; any other failure propagates. Callers pass a named task: GCC 12 frees a task made inside the
// co_await expression while it is still suspended.
APP_EXPORT QCoro::Task<bool> loadAttemptNeedsCpuRetry(QCoro::Task<> attempt);
