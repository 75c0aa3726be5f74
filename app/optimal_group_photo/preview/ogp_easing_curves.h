// The easing curves of the tool's animations: cubic Bézier curves from (0, 0) to (1, 1) through two
// control points, so that every animation of the tool eases the same way.
#pragma once

#include <QEasingCurve>

#include "app_export.h"

// Control points (0, 0) and (0.58, 1).
APP_EXPORT QEasingCurve ogpEaseOut();
// Control points (0.645, 0.045) and (0.355, 1).
APP_EXPORT QEasingCurve ogpEaseInOutCubic();
// Control points (0.215, 0.61) and (0.355, 1).
APP_EXPORT QEasingCurve ogpEaseOutCubic();
// Control points (0.175, 0.885) and (0.32, 1.275): overshoots 1 before it settles.
APP_EXPORT QEasingCurve ogpEaseOutBack();
