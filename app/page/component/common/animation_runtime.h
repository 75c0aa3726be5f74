// Readiness of the vector-animation runtime that the runner figure and the sign-in backdrop would play
// on. This build links no such runtime, so the first initialisation reports it unavailable (a debug line)
// and every player shows its still image: the app never depends on animations.
#pragma once

#include <qcoro/qcorotask.h>

#include "app_export.h"

APP_EXPORT bool isAnimationPlayerReady();
// Whether the runtime is ready; decided once for the life of the process.
APP_EXPORT QCoro::Task<bool> ensureAnimationPlayerInitialized();
