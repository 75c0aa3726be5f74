// Before a run to a size target: how far each photo would have to shrink to meet it, estimated from its pixels
// and its own bytes, so that a photo that would come out a thumbnail is named before it is compressed.
#pragma once

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"

// The side a photo keeps at least before its shrinking is far: half of each side, a quarter of its pixels.
inline constexpr double kPtFarShrinkSide = 0.5;

// The size a photo of `pixels` stored in `bytes` comes down to at `targetBytes`: a PNG keeps its bytes per pixel
// (it is stored without loss, only fewer pixels make it smaller); a JPEG may first give up about two thirds of
// them to a lower quality. None when the photo meets the target with at least half of each side, or when its
// size or bytes are not known.
APP_EXPORT std::optional<QSize> ptFarShrinkEstimate(QSize pixels, qint64 bytes, bool png, uint64_t targetBytes);

// "a.png 1920×1537 → 约 349×279" for the question before the run.
APP_EXPORT QString ptFarShrinkLine(const QString& fileName, QSize from, QSize to);
