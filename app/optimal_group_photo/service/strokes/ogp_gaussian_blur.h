// The blur of the blur strokes: a separable Gaussian over an image, with the edge pixels repeated outwards.
#pragma once

#include <QImage>

#include <vector>

#include "app_export.h"

// The blur's sigma for a stroke strength: 0.65 at 0 up to 1.75 at 1, in preview pixels.
APP_EXPORT double ogpBlurSigmaForStrength(double strength);
// Taps on each side of the centre: ⌈3 σ⌉, at least 1.
APP_EXPORT int ogpGaussianKernelRadius(double sigma);
// The normalised weights from −radius to +radius.
APP_EXPORT std::vector<float> ogpGaussianKernel(double sigma);
// Blurs every channel of a premultiplied ARGB image in place (another format is converted first). A sigma not
// above 0 leaves it as it is.
APP_EXPORT void ogpGaussianBlur(QImage& image, double sigma);
