// The bridge functions of engine start-up, memory trimming, the model bundle and the GPU state:
// initSystem, trimMemory, initEmbeddedBundle, embeddedModelExists and isGpuComputeAvailable.
#pragma once

#include "common/embedded_models.h"
#include "common/system.h"
#include "portrait_retouching/gpu/gpu_context.h"
