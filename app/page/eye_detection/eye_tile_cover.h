// A closed-eye tile's photo: the thumbnail scaled to cover a picture of a size, centred, sampled bilinearly as
// a smoothed painter would. Each picture line mixes its two source lines first, then picks its columns from
// the mix; every channel is mixed as floor((a × (256 − w) + b × w) / 256) with a weight w of 0 to 256, four
// pixels at once where the processor has 128-bit vectors.
#pragma once

#include <QImage>
#include <QSize>

#include "app_export.h"

// Premultiplied ARGB; a thumbnail in another format is converted first. Empty for an empty thumbnail or size.
APP_EXPORT QImage coverEyeTilePicture(const QImage& thumbnail, QSize size);
