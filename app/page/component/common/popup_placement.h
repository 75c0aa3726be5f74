// Where a popup opened at a button goes: centred under it, above it when the area has no room below, and
// moved sideways (and at last up or down) by the least that keeps it whole inside the area.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include "app_export.h"

class QWidget;

// `anchor` and `area` in one coordinate system; `gap` between the anchor's edge and the popup.
APP_EXPORT QPoint popupTopLeftAtAnchor(QRect anchor, QSize popup, int gap, QRect area);

// For a popup window: `anchor` in global coordinates, kept on the available area of the anchor's screen.
APP_EXPORT QPoint screenPopupTopLeftAt(const QWidget& anchor, QSize popup, int gap);
