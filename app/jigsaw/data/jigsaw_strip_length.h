// The length of a long image as the engine writes it: border and gap rounded to whole pixels at the base
// size, each photo's length along the strip cut to a whole pixel. The size indicator and the size dialog both
// use it, so the sizes they show are the sizes of the file.
#pragma once

#include <QList>
#include <QSize>

#include <cstdint>

#include "app_export.h"

// `base` is the common width (vertical) or height (horizontal); border and spacing are in setting units.
APP_EXPORT int64_t jigsawWrittenStripLength(int64_t base, double borderWidth, double spacing, const QList<QSize>& sizes,
                                            bool vertical);
