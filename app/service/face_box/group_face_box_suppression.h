// Whether a newly found face box repeats one already known on a group photo, by intersection over union.
#pragma once

#include <QRectF>

#include <vector>

#include "app_export.h"

// A box counts as a repeat from this overlap on.
inline constexpr double kGprGroupFaceBoxRepeatIou = 0.45;

// True when the candidate has a positive size and overlaps some listed box of positive size with an
// intersection over union of at least kGprGroupFaceBoxRepeatIou. Boxes are (x, y, width, height).
APP_EXPORT bool gprGroupFaceBoxSuppressedByList(const std::vector<QRectF>& boxes, const QRectF& candidate);
