// Recognises an error text that points at the GPU path rather than at the model or the input.
#pragma once

#include <QString>

#include "app_export.h"

// The lower-cased text names a GPU, a GPU execution provider or acceleration ("directml", "gpu", "d3d",
// "execution provider", "显卡", "加速").
APP_EXPORT bool errorSuggestsGpuIssue(const QString& text);
