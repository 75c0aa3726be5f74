// The soft edge of the roster's text shadow: a blur of a premultiplied ARGB layer in place.
#pragma once

#include <QImage>

#include "app_export.h"

// Three box blurs of half the radius each, approximating a Gaussian of the radius, on every premultiplied
// channel; pixels past the edge count as transparent. A radius under 1 leaves the layer as it is.
APP_EXPORT void gprBlurTextShadow(QImage& layer, double radius);
