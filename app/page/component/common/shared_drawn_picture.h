// A small look drawn once and copied at each paint, shared by every widget that shows it at one size, pixel
// ratio and state: a wall of cards repaints each card's rounded ground with every scroll step, and an
// antialiased fill of a card's height costs several times a copy (Qt also splits it into jobs on the shared
// thread pool and waits for them, behind the photos decoding there).
#pragma once

#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>

#include "app_export.h"

class QPainter;

// The picture `name` in `state` at `size` and `ratio`, drawn by `draw` into a transparent picture (given the
// box to fill, in device-independent pixels) the first time it is asked for; null for an empty size.
APP_EXPORT QPixmap sharedDrawnPicture(const QString& name, int state, QSize size, qreal ratio,
                                      const std::function<void(QPainter&, const QRectF&)>& draw);
