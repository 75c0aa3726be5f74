// The bridge functions of engine start-up, memory trimming, the model bundle and the GPU state:
// initSystem, trimMemory, initEmbeddedBundle, embeddedModelExists and isGpuComputeAvailable.
#pragma once

#include "api/system.h"
#include "gpu/gpu_context.h"
#include "models/bundle/embedded_models.h"
#include "runtime/cached_memory.h"
