// The soft shadow under a grid cell: a rectangle blurred by a Gaussian. A blurred rectangle is separable,
// so its alpha is the product of two error-function profiles, exact and linear in the pixels it touches.
#pragma once

#include <QImage>
#include <QRectF>

#include "app_export.h"

// Darkens `canvas` (ARGB32 premultiplied) by black at `opacity` under `rect` blurred with `sigma`.
APP_EXPORT void drawJigsawBlurredShadow(QImage& canvas, const QRectF& rect, double sigma, double opacity);
