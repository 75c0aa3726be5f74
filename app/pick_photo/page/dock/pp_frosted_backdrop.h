// The frosted glass of the confirm dock: what lies beneath it, blurred. The picture is blurred at a quarter
// of its size with three box passes, close to a Gaussian of the given sigma, and scaled back.
#pragma once

#include <QImage>

#include "app_export.h"

APP_EXPORT QImage ppFrostedBackdrop(const QImage& beneath, double sigma);
